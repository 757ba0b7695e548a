// The update descriptor as the update window reads a reply: the bytes decoded
// as a data file is, the three elements looked up, the version compared with
// the running one. Beside not failing, the lookup must find an element's text
// wherever a document places it, and the version check must name exactly the
// version it was given.
#include "RoundTrip.h"

#include "core/BuildInfo.h"
#include "update/Descriptor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QStringDecoder>

#include <array>

using namespace tavix;
using namespace tavix::descriptor;

namespace {

const std::array<QString, 3> Names = {QStringLiteral("CurrentVersion"),
                                      QStringLiteral("Description"), QStringLiteral("Free")};

QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The name with each letter in the case the mask's bit says.
QByteArray inLetterCase(const QString &name, quint32 mask)
{
    QByteArray spelled = name.toLatin1();
    for (qsizetype i = 0; i < spelled.size(); ++i) {
        if (mask & (1u << (i % 32)))
            spelled[i] = char(QChar::toUpper(char32_t(spelled[i])));
        else
            spelled[i] = char(QChar::toLower(char32_t(spelled[i])));
    }
    return spelled;
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

// The characters a reply's bytes from..to become in the decoded document. Each
// line is read as UTF-8 when the whole line is well-formed UTF-8, else as
// Windows-1252, and the range starts and ends next to ASCII, so it never
// splits a character. The leading letter keeps a byte-order mark inside the
// range as text; the trailing 0xFF, never valid UTF-8, forces the
// Windows-1252 reading.
QString decodedRange(QByteArrayView reply, qsizetype from, qsizetype to)
{
    // Only the document's own first mark is dropped.
    if (from == 0 && reply.startsWith("\xEF\xBB\xBF"))
        from = 3;
    QString text;
    for (qsizetype start = 0; start < qMin(to, reply.size());) {
        qsizetype end = start;
        while (end < reply.size() && reply[end] != '\n' && reply[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < reply.size())
            next += reply.sliced(next).startsWith("\r\n") ? 2 : 1;
        const qsizetype first = qMax(start, from);
        const qsizetype last = qMin(end, to);
        if (first < last) {
            const bool utf8 = isUtf8(reply.sliced(start, end - start));
            QByteArray bytes = QByteArray("A") + reply.sliced(first, last - first);
            if (!utf8)
                bytes += '\xFF';
            const QString part = decodeText(bytes);
            text += utf8 ? part.sliced(1) : part.sliced(1).chopped(1);
        }
        // The line's end, read the same either way.
        const qsizetype breakFirst = qMax(end, from);
        const qsizetype breakLast = qMin(next, to);
        if (breakFirst < breakLast)
            text += QLatin1StringView(reply.sliced(breakFirst, breakLast - breakFirst));
        start = next;
    }
    return text;
}

// A text the lookup returned is a piece of the document followed right away
// by the element's closing tag.
bool isFollowedByEndTag(const QString &document, const QString &value, const QString &name)
{
    const QString end = endTag(name);
    for (qsizetype at = document.indexOf(value); at >= 0; at = document.indexOf(value, at + 1)) {
        if (QStringView(document).sliced(at + value.size()).startsWith(end, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Arbitrary bytes as a reply: whatever the lookup returns comes from the document.
void checkReply(QByteArrayView reply)
{
    const QString document = decodeText(reply);
    const UpdateDescriptor published = readDescriptor(document);
    isCurrentVersion(published.version, build::MajorVersion, build::MinorVersion,
                     build::BugVersion);
    if (newVersionMessage(published.version, QString::fromLatin1(build::ShortVersion),
                          published.free)
            .isEmpty())
        fuzz::fail("empty question");
    for (const QString &name : Names) {
        const QString value = returnValue(document, name);
        if (!document.contains(endTag(name), Qt::CaseInsensitive)) {
            if (!value.isEmpty())
                fuzz::fail("text found without a closing tag");
        } else if (!value.isEmpty() && !isFollowedByEndTag(document, value, name)) {
            fuzz::fail("text found is not followed by the closing tag");
        }
    }
}

// prefix + <Name> + text + </Name> + suffix, each tag in any letter case.
void checkPlacedElement(FuzzedDataProvider &input)
{
    const QString &name = Names[input.ConsumeIntegralInRange<size_t>(0, Names.size() - 1)];
    const QByteArray open = '<' + inLetterCase(name, input.ConsumeIntegral<quint32>()) + '>';
    const QByteArray close = "</" + inLetterCase(name, input.ConsumeIntegral<quint32>()) + '>';
    const QByteArray prefix = bytesOf(input.ConsumeRandomLengthString(256));
    const QByteArray text = bytesOf(input.ConsumeRandomLengthString(256));
    const QByteArray suffix = bytesOf(input.ConsumeRemainingBytesAsString());
    const QByteArray reply = prefix + open + text + close + suffix;

    const qsizetype textStart = prefix.size() + open.size();
    const QString expected = decodedRange(reply, textStart, textStart + text.size());
    // An earlier opening tag, or a closing one inside the text, is found first.
    if (decodedRange(reply, 0, prefix.size()).contains(startTag(name), Qt::CaseInsensitive) ||
        expected.contains(u"</"))
        return;
    const QString document = decodeText(reply);
    if (returnValue(document, name) != expected)
        fuzz::fail("placed element's text not returned");
}

// A published "major.minor.bug", with anything after a fourth field, is read
// as written but for the white space that may end it, and names that version
// and no other.
void checkVersion(FuzzedDataProvider &input)
{
    std::array<int, 3> version{};
    for (int &field : version)
        field = input.ConsumeIntegralInRange<int>(0, 9999999);
    const QString tail = decodeText(bytesOf(input.ConsumeRandomLengthString(64)));
    const QString published =
        QStringLiteral("%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2]) +
        (tail.isEmpty() ? QString() : u'.' + tail);
    const QByteArray reply = "<CurrentVersion>" + published.toUtf8() + "</CurrentVersion>";
    const QString read = readDescriptor(decodeText(reply)).version;
    if (!tail.contains(u"</") && read != published.trimmed())
        fuzz::fail("published version not read");
    if (!isCurrentVersion(published, version[0], version[1], version[2]))
        fuzz::fail("version does not name itself");
    for (int k = 0; k < 3; ++k) {
        std::array<int, 3> other = version;
        other[k] += 1 + input.ConsumeIntegralInRange<int>(0, 1000);
        if (isCurrentVersion(published, other[0], other[1], other[2]))
            fuzz::fail("version names another one");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    checkReply(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzedDataProvider placed(data, size);
    checkPlacedElement(placed);
    FuzzedDataProvider version(data, size);
    checkVersion(version);
    return 0;
}
