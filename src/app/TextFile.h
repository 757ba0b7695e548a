#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

class QIODevice;

namespace tavix {

// Decodes a data file line by line: a line that is well-formed UTF-8 is read
// as UTF-8, any other as Windows-1252, which maps every byte to a character,
// so nothing is lost and the next save keeps the text. A line that another
// program wrote in an older encoding thus leaves the lines around it as they
// are. LF, CR LF and a lone CR end a line and are kept. One leading UTF-8
// byte-order mark is skipped.
QString decodeText(QByteArrayView bytes);

// Every byte as the character Windows-1252 gives it.
QString decodeWindows1252(QByteArrayView bytes);

// Whether the bytes are well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8(QByteArrayView bytes);

// The length of the well-formed UTF-8 sequence at bytes[i], a byte of 0x80
// or more, within bytes[0, size); 0 when it is not one.
Q_ALWAYS_INLINE qsizetype utf8SequenceLength(const uchar *bytes, qsizetype i, qsizetype size)
{
    const auto continuation = [&](qsizetype at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
    const uchar lead = bytes[i];
    if (lead < 0xC2)
        return 0; // a continuation byte, or the start of an overlong form
    if (lead < 0xE0)
        return continuation(i + 1) ? 2 : 0;
    if (lead < 0xF0) {
        if (!continuation(i + 1) || !continuation(i + 2) || (lead == 0xE0 && bytes[i + 1] < 0xA0) ||
            (lead == 0xED && bytes[i + 1] > 0x9F))
            return 0;
        return 3;
    }
    if (lead < 0xF5) {
        if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3) ||
            (lead == 0xF0 && bytes[i + 1] < 0x90) || (lead == 0xF4 && bytes[i + 1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

struct FileRead
{
    enum Outcome { Missing, Read, Failed };
    Outcome outcome = Missing;
    QByteArray bytes;
    QString error; // set when outcome is Failed
};

// Reads a whole file in one go. A missing file is not an error.
[[nodiscard]] FileRead readWholeFile(const QString &path);

// Writes the file whole to a temporary file beside it and moves that into
// place only when everything was written, so a failed save leaves the old
// file as it was. Returns an error text, empty on success.
[[nodiscard]] QString writeFileAtomically(const QString &path, QByteArrayView bytes);
// The same with the bytes written by write(file), which returns false when
// the file did not take them all.
[[nodiscard]] QString writeFileAtomically(const QString &path,
                                          const std::function<bool(QIODevice &)> &write);

// Calls lineFn(QStringView line) for each line; LF, CR LF and a lone CR all end a line.
// A final line without a line end counts; the empty text after a final line end does not.
template <typename Fn> void forEachLine(QStringView text, Fn lineFn)
{
    const qsizetype size = text.size();
    const QChar *data = text.data();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        if (!lineFn(text.sliced(start, i - start)))
            return;
        if (c == u'\r' && i + 1 < size && data[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lineFn(text.sliced(start));
}

} // namespace tavix
