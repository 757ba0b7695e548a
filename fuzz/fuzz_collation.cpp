// The ASCII order of a heading sort against the collator it stands in for:
// the input is two texts (split at the first NUL byte, or in the middle),
// made ASCII and compared both ways and by their prefixes, and the first
// made ASCII against the second as UTF-8, by their first characters. Any
// disagreement with the collator's keys stops the run.
#include "core/AsciiCollation.h"
#include "core/RowTable.h"

#include <QByteArray>
#include <QCollator>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

[[noreturn]] void disagree(const char *what, const QByteArray &a, const QByteArray &b)
{
    std::fprintf(stderr, "%s: %s against %s\n", what, a.toPercentEncoding().constData(),
                 b.toPercentEncoding().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static const QCollator collator = tavix::RowTable::sortCollator();
    static const std::optional<tavix::AsciiCollation> ascii = tavix::AsciiCollation::of(collator);
    if (!ascii)
        std::abort();
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray input = raw;
    for (char &c : input)
        c = char(c & 0x7F);
    qsizetype split = input.indexOf('\0');
    if (split < 0)
        split = input.size() / 2;
    const QByteArray a = input.first(split);
    const QByteArray b = input.sliced(qMin(split + 1, input.size()));
    // The start of an ASCII text against any text, as the merge of a sort
    // compares them: where it decides, it decides as the keys do.
    if (tavix::AsciiCollation::handles(a)) {
        const QString other = QString::fromUtf8(raw.sliced(qMin(split + 1, raw.size())));
        const int start = ascii->compareStart(a, other);
        if (start != 0 &&
            start !=
                sign(collator.sortKey(QString::fromLatin1(a)).compare(collator.sortKey(other))))
            disagree("start", a, other.toUtf8());
    }
    if (!tavix::AsciiCollation::handles(a) || !tavix::AsciiCollation::handles(b))
        return 0;
    const int expected = sign(
        collator.sortKey(QString::fromLatin1(a)).compare(collator.sortKey(QString::fromLatin1(b))));
    if (sign(ascii->compare(a, b)) != expected || sign(ascii->compare(b, a)) != -expected)
        disagree("order", a, b);
    const tavix::AsciiCollation::Prefix pa = ascii->prefix(a);
    const tavix::AsciiCollation::Prefix pb = ascii->prefix(b);
    if (pa.words != pb.words) {
        if ((pa.words < pb.words ? -1 : 1) != expected)
            disagree("prefix order", a, b);
    } else if (pa.complete && pb.complete && expected != 0) {
        disagree("complete prefixes", a, b);
    }
    return 0;
}
