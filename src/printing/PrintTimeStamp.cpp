/*
 * Formats the page-foot stamp as short time then short date in the locale's form, reading the
 * present moment from a replaceable clock, or from the system clock while none is set.
 */
#include "printing/PrintTimeStamp.h"

namespace tavix {

namespace {
std::function<QDateTime()> &printClock()
{
    // Function-local static: it exists before any caller sets or reads it.
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QString printTimeStamp(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(when.date(), QLocale::ShortFormat);
}

QString printTimeStampNow()
{
    const auto &clock = printClock();
    return printTimeStamp(clock ? clock() : QDateTime::currentDateTime());
}

void setPrintClock(std::function<QDateTime()> clock)
{
    printClock() = std::move(clock);
}

} // namespace tavix
