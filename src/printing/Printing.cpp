#include "printing/Printing.h"

namespace tavix {

void PrintTopicInformation(const RowTable &) {}

void PrintSpecificTopicInformation(const RowTable &, const QString &, const QStringList &,
                                   const QString &)
{
}

void PrintHelpText(const std::function<QTextDocument *()> &) {}

} // namespace tavix
