#include "core/TextFile.h"

#include "core/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/mman.h>

namespace tavix {

namespace {

// The characters of Windows-1252 for the bytes 0x80 to 0x9F. The five bytes
// that code page leaves undefined keep their own value, as Windows does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar *appendWindows1252(QByteArrayView bytes, QChar *out)
{
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// Memory fresh from the system costs a fault for every page at its first
// touch; a big file read into pages of 2 MB instead of 4 KB takes a few
// hundred faults instead of tens of thousands.
void adviseHugePages(char *data, qint64 size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr Huge = 2 * 1024 * 1024;
    if (size < qint64(4 * Huge))
        return;
    const quintptr begin = (quintptr(data) + Huge - 1) & ~(Huge - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

QString decodeText(QByteArrayView bytes)
{
    if (bytes.startsWith(Utf8Bom))
        bytes = bytes.sliced(3);
    // Only that first mark is dropped: a second one is text (a cell that
    // begins with U+FEFF), and the decoder would otherwise drop it too.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    if (isWellFormedUtf8(bytes))
        return utf8.decode(bytes);
    // Neither decoding makes more characters than there are bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        const qsizetype end = nextLineStart(bytes.data(), start, size);
        const QByteArrayView line = bytes.sliced(start, end - start);
        out =
            isWellFormedUtf8(line) ? utf8.appendToBuffer(out, line) : appendWindows1252(line, out);
        start = end;
    }
    text.truncate(out - text.constData());
    return text;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    appendWindows1252(bytes, text.data());
    return text;
}

FileRead readWholeFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isDir())
        return {{}, FileResult::failure(QStringLiteral("%1 is a folder, not a file.").arg(path))};
    // Opening a named pipe waits for a writer, and a device may never end.
    if (info.exists() && !info.isFile())
        return {{}, FileResult::failure(QStringLiteral("%1 is not an ordinary file.").arg(path))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {{}, FileResult::failure(file.errorString())};
    // Read straight into a buffer of the file's size, then whatever the file
    // has grown by since.
    const qint64 size = file.size();
    QByteArray bytes(size, Qt::Uninitialized);
    adviseHugePages(bytes.data(), size);
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(bytes.data() + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    if (done == size)
        bytes += file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, FileResult::failure(file.errorString())};
    return {std::move(bytes), {}};
}

FileResult writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    return writeFileAtomically(path, [bytes](QIODevice &file) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    });
}

namespace {

FileResult saveOnce(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::failure(file.errorString());
    // QSaveFile::commit() does not notice a failed flush of its buffer and
    // would move a cut-off file into place, so flush and check first.
    if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError) {
        FileResult failed = FileResult::failure(file.errorString());
        file.cancelWriting();
        return failed;
    }
    if (!file.commit())
        return FileResult::failure(file.errorString());
    return {};
}

} // namespace

FileResult writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    // One look at the path: a save would put a file in place of a folder,
    // a pipe or a device.
    const QFileInfo info(path);
    if (info.isDir())
        return FileResult::failure(QStringLiteral("%1 is a folder, not a file.").arg(path));
    if (info.exists() && !info.isFile())
        return FileResult::failure(QStringLiteral("%1 is not an ordinary file.").arg(path));
    // The folder is nearly always there: it is looked at only when the save
    // fails.
    FileResult saved = saveOnce(path, write);
    if (saved.ok() || QFileInfo(info.absolutePath()).isDir())
        return saved;
    if (!QDir().mkpath(info.absolutePath()))
        return FileResult::failure(
            QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath()));
    return saveOnce(path, write);
}

} // namespace tavix
