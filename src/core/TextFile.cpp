#include "core/TextFile.h"

#include "core/ChangedElsewhere.h"
#include "core/FileStamp.h"
#include "core/HugePages.h"
#include "core/Utf8.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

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
    // has grown by since. A file cut short meanwhile gives the bytes it
    // still had: never a part of the buffer that was not read.
    const qint64 size = file.size();
    QByteArray bytes(size, Qt::Uninitialized);
    // Fresh memory costs a fault per page at its first touch: a big file's
    // buffer in 2 MB pages opens two to three times as fast (measured).
    adviseHugePages(bytes.data(), std::size_t(size));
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

// A rename changes only the folder's entries, and the kernel writes those out
// when it likes: until the folder is synced, a power cut can bring back the
// old file, or no file at all for a new one, though the save was reported
// done. QSaveFile syncs the file's bytes but never the folder.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // A failure here does not make the save a failed one: the new file is in
    // place and is what every reader gets, and saving again could not make it
    // last any better. Some file systems do not sync folders at all.
    ::fsync(fd);
    ::close(fd);
}

// A save of "Doctors.txt" writes "Doctors.txt.tavix-saving" and renames it
// over the file. Left to itself, QSaveFile would name its temporary file
// after the data file and six random letters, as in "Doctors.txt.backup", a
// name a user may give a file of their own: what a kill left behind could not
// be told from that, so it could never be cleared away.
constexpr QLatin1String SavingSuffix(".tavix-saving");

// The longest file name the system takes, and what QSaveFile adds to a name
// when it cannot write the file unnamed (".XXXXXX").
constexpr qsizetype MaxFileNameBytes = 255;
constexpr qsizetype QtTemporarySuffixBytes = 7;

// Whether the save goes through the program's own temporary name. A link is
// saved where it points, beside a file the program knows nothing of, and a
// name too long for the suffix keeps QSaveFile's naming: both as before.
bool savesThroughOwnName(const QByteArray &nativePath, const FileStamp &onDisk)
{
    const qsizetype fileNameBytes = nativePath.size() - (nativePath.lastIndexOf('/') + 1);
    return !onDisk.isSymLink() &&
           fileNameBytes + SavingSuffix.size() + QtTemporarySuffixBytes <= MaxFileNameBytes;
}

// The folder whose entry the save changed: beside the file, or beside what a
// link points at. Empty for a link that points nowhere. A file's own path
// names its folder as the system found it for the rename.
QByteArray changedFolder(const QString &path, const QByteArray &nativePath, const FileStamp &onDisk)
{
    const qsizetype slash = nativePath.lastIndexOf('/');
    if (!onDisk.isSymLink() && slash >= 0)
        return nativePath.left(slash > 0 ? slash : 1);
    const QFileInfo info(path);
    if (!onDisk.isSymLink())
        return QFile::encodeName(info.absolutePath());
    const QString target = QFileInfo(info.absoluteFilePath()).canonicalFilePath();
    return target.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(target).absolutePath());
}

// Whether the file's owner and mode show that this user may write it. Where
// they do, the system is not asked beforehand; a file they cannot tell about
// (another's file, the owner's write bit not set) is asked about with access().
bool modeShowsWritable(const FileStamp &onDisk)
{
    static const uid_t user = ::getuid();
    return onDisk.owner() == user && (onDisk.permissionBits() & S_IWUSR);
}

// The permissions the new file takes from the one it replaces, the same as
// QFile::setPermissions(QFileInfo::permissions()) gives: what the user may do
// with the file counts as the owner's right too. The user may write it, or
// the save would have been refused. Asked of the system only where the
// owner's bit does not already say it; no one may run a file that has no
// execute bit at all.
mode_t keptPermissions(const QByteArray &path, const FileStamp &onDisk)
{
    mode_t mode = onDisk.permissionBits() | S_IWUSR;
    if (!(mode & S_IRUSR) && ::access(path.constData(), R_OK) == 0)
        mode |= S_IRUSR;
    if (!(mode & S_IXUSR) && (mode & (S_IXGRP | S_IXOTH)) && ::access(path.constData(), X_OK) == 0)
        mode |= S_IXUSR;
    return mode;
}

// Puts the bytes straight into the descriptor of a save's temporary file.
// Written through a QIODevice of Qt's own, the first write would ask the
// system whether the file is a pipe or a device, which that file never is,
// and every write would pass Qt's buffering, which a save that writes its
// bytes in a few big pieces has no use for.
class DescriptorWriter final : public QIODevice
{
public:
    explicit DescriptorWriter(int fd) : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // The system's reason for the last failed write; 0 when none failed.
    int failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failure = n < 0 ? errno : ENOSPC;
                return done > 0 ? done : -1;
            }
            done += n;
        }
        return done;
    }

private:
    const int m_fd;
    int m_failure = 0;
};

// An old file from this size on is freed away from the save.
constexpr std::int64_t BigOldFile = 4 * 1024 * 1024;

FileResult notWritable(const QString &path)
{
    return FileResult::failure(QSaveFile::tr("Existing file %1 is not writable").arg(path));
}

// The names a save's temporary file is given, one after another while each
// is taken: "<name>.tavix-saving", then that with "." and six letters.
QByteArray savingName(const QByteArray &nativePath, int attempt)
{
    QByteArray name = nativePath + QByteArrayView(SavingSuffix);
    if (attempt == 0)
        return name;
    name += '.';
    for (int i = 0; i < 6; ++i) {
        const auto letter = char(QRandomGenerator::global()->bounded(52));
        name += letter < 26 ? char('a' + letter) : char('A' + letter - 26);
    }
    return name;
}

constexpr int SavingNameAttempts = 64;

// The temporary file of a save, made by the save itself, never anything that
// stood at its name before: unnamed in the data file's folder where the file
// system allows it (a save killed before its rename then leaves nothing),
// and named only once it is written whole. Else it is made under a name of
// its own that did not exist yet, never through a link.
class SavingFile
{
public:
    SavingFile(const QByteArray &nativePath, mode_t mode) : m_path(nativePath)
    {
#ifdef O_TMPFILE
        const qsizetype slash = nativePath.lastIndexOf('/');
        const QByteArray folder =
            slash > 0 ? nativePath.left(slash) : QByteArray(slash == 0 ? "/" : ".");
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0)
            return;
#endif
        for (int attempt = 0; attempt < SavingNameAttempts; ++attempt) {
            const QByteArray name = savingName(nativePath, attempt);
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode);
            if (m_fd >= 0) {
                m_name = name;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        m_error = errno;
    }
    ~SavingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    SavingFile(const SavingFile &) = delete;
    SavingFile &operator=(const SavingFile &) = delete;

    int handle() const
    {
        return m_fd;
    }
    // The system's reason for the last failure.
    int error() const
    {
        return m_error;
    }

    // Syncs the bytes and closes the file, which then gets its name: true
    // when it is all on disk under name().
    bool finish()
    {
        if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
            return fail();
        if (m_name.isEmpty() && !linkUnnamed())
            return fail();
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && errno != EINTR)
            return fail();
        return true;
    }
    const QByteArray &name() const
    {
        return m_name;
    }
    // Once the file has been renamed into place, it is no longer to be removed.
    void release()
    {
        m_name.clear();
    }

private:
    bool fail()
    {
        m_error = errno;
        return false;
    }

    // Links the unnamed file under a free saving name; a name taken meanwhile
    // is left to whoever took it.
    bool linkUnnamed()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < SavingNameAttempts; ++attempt) {
            const QByteArray name = savingName(m_path, attempt);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QByteArray m_path;
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
};

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

// Saves a data file through a temporary file of its own beside it, renamed
// over it once written whole.
FileResult saveThroughOwnName(const QString &path, const QByteArray &nativePath,
                              const FileStamp &onDisk,
                              const std::function<bool(QIODevice &)> &write,
                              const std::function<FileResult(const QString &)> &failed)
{
    const bool replaces = onDisk.exists();
    // A new file takes the mode it is handed (that of a version kept aside)
    // or else what the user's umask gives; a file replaced keeps its own.
    const bool keepsMode = replaces || onDisk.permissionBits() != 0;
    SavingFile file(nativePath, keepsMode ? 0600 : 0666);
    if (file.handle() < 0)
        return failed(systemMessage(file.error()));
    if (replaces)
        ::fchmod(file.handle(), keptPermissions(nativePath, onDisk));
    else if (keepsMode)
        ::fchmod(file.handle(), mode_t(onDisk.permissionBits()));
    DescriptorWriter writer(file.handle());
    if (!write(writer))
        return failed(writer.failure() ? systemMessage(writer.failure()) : writer.errorString());
    if (!file.finish())
        return failed(systemMessage(file.error()));
    // Replacing the last name of a big file frees its pages and blocks
    // before rename() returns. Held open, the old file is freed instead
    // when it is closed, on a thread of the pool, while the user goes on.
    // Another program may have put a named pipe in its place since it
    // was looked at: that is opened without waiting for a writer.
    const int old = replaces && onDisk.size() >= BigOldFile
                        ? ::open(nativePath.constData(),
                                 O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
                        : -1;
    // rename() replaces the data file in one step: a reader sees the old
    // content or the new, never a mixture or no file.
    const int renamed = ::rename(file.name().constData(), nativePath.constData());
    const int error = errno;
    if (old >= 0)
        QThreadPool::globalInstance()->start([old] { ::close(old); });
    if (renamed != 0)
        return failed(systemMessage(error));
    file.release();
    if (const QByteArray folder = changedFolder(path, nativePath, onDisk); !folder.isEmpty())
        syncFolder(folder);
    return {};
}

FileResult saveOnce(const QString &path, const FileStamp &onDisk,
                    const std::function<bool(QIODevice &)> &write)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const bool ownName = savesThroughOwnName(nativePath, onDisk);
    const bool replaces = ownName && onDisk.exists();
    // A file that may not be written to is not replaced, though the rename
    // would replace it all the same, so the refusal is made here. Where the
    // mode shows the file writable, the system is asked only when the save
    // fails (a read-only mount, a file made immutable), which then reports
    // the same refusal.
    const bool askedBefore = replaces && !modeShowsWritable(onDisk);
    if (askedBefore && ::access(nativePath.constData(), W_OK) != 0)
        return notWritable(path);
    const auto failed = [&](const QString &error) {
        if (replaces && !askedBefore && ::access(nativePath.constData(), W_OK) != 0)
            return notWritable(path);
        return FileResult::failure(error);
    };
    if (ownName)
        return saveThroughOwnName(path, nativePath, onDisk, write, failed);
    // A link the user made is saved where it points, and a name too long for
    // the suffix is saved the way QSaveFile names its files.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    DescriptorWriter writer(file.handle());
    if (!write(writer)) {
        const QString error =
            writer.failure() ? systemMessage(writer.failure()) : writer.errorString();
        file.cancelWriting();
        return failed(error);
    }
    if (!file.commit())
        return failed(file.errorString());
    if (const QByteArray folder = changedFolder(path, nativePath, onDisk); !folder.isEmpty())
        syncFolder(folder);
    return {};
}

} // namespace

FileResult writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    return writeFileAtomically(path, FileStamp::of(path), write);
}

FileResult writeFileAtomically(const QString &path, const FileStamp &onDisk,
                               const std::function<bool(QIODevice &)> &write)
{
    // A save would put a file in place of a folder, a pipe or a device.
    if (onDisk.isDirectory())
        return FileResult::failure(QStringLiteral("%1 is a folder, not a file.").arg(path));
    if (onDisk.exists() && !onDisk.isRegularFile())
        return FileResult::failure(QStringLiteral("%1 is not an ordinary file.").arg(path));
    // The folder is nearly always there: it is looked at only when the save
    // fails.
    FileResult saved = saveOnce(path, onDisk, write);
    if (saved.ok())
        return saved;
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return saved;
    if (!QDir().mkpath(folder))
        return FileResult::failure(
            QStringLiteral("The folder %1 could not be created.").arg(folder));
    return saveOnce(path, onDisk, write);
}

QString userDataHome()
{
    // A relative XDG_DATA_HOME is no place at all: it is ignored.
    const QString set = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (set.startsWith(u'/'))
        return QDir::cleanPath(set);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

namespace {

// "%2F" and the like for a path in a .trashinfo file.
QByteArray trashInfoPath(const QString &path)
{
    return QUrl::toPercentEncoding(path, "/");
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() &&
           ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

} // namespace

bool moveToTrash(const QString &path)
{
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QString trash = userDataHome() + QStringLiteral("/Trash");
    const QString files = trash + QStringLiteral("/files");
    const QString info = trash + QStringLiteral("/info");
    for (const QString &folder : {files, info}) {
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(trash);
            ::mkdir(QFile::encodeName(folder).constData(), 0700);
        }
        if (!isWritableFolder(folder))
            return false;
    }
    // A rename cannot cross file systems; a copy would leave a moment with
    // the rows in neither place, so such a file is not trashed.
    struct stat fileInfo = {};
    struct stat filesInfo = {};
    if (::lstat(native.constData(), &fileInfo) != 0 ||
        ::stat(QFile::encodeName(files).constData(), &filesInfo) != 0 ||
        fileInfo.st_dev != filesInfo.st_dev)
        return false;
    const QString name = QFileInfo(path).fileName();
    const QByteArray text =
        "[Trash Info]\nPath=" + trashInfoPath(QFile::decodeName(native)) +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
    // The first free name, "Doctors.txt", then "Doctors.2.txt" and on; a
    // bounded number of tries, so a trash that takes no name cannot hold
    // the program up.
    const QFileInfo parts(name);
    for (int n = 1; n <= 1000; ++n) {
        const QString trashed =
            n == 1 ? name
                   : QStringLiteral("%1.%2%3")
                         .arg(parts.completeBaseName())
                         .arg(n)
                         .arg(parts.suffix().isEmpty() ? QString() : u'.' + parts.suffix());
        const QByteArray infoFile = QFile::encodeName(info + u'/' + trashed + u".trashinfo");
        const QByteArray target = QFile::encodeName(files + u'/' + trashed);
        const int fd = ::open(infoFile.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        struct stat taken = {};
        if (written && ::lstat(target.constData(), &taken) != 0 && errno == ENOENT &&
            ::rename(native.constData(), target.constData()) == 0)
            return true;
        ::unlink(infoFile.constData());
        if (!written)
            return false;
    }
    return false;
}

FileResult moveToTrashOrKeepAside(const QString &path, const QStringList &topicNames,
                                  QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    if (moveToTrash(path))
        return {};
    // Never gone for good: beside the data files, under a name no Topic takes.
    const QString aside = keptAsidePath(path, QStringLiteral("deleted"),
                                        QDateTime::currentSecsSinceEpoch(), topicNames);
    QFile file(path);
    if (!file.rename(aside))
        return FileResult::failure(file.errorString());
    if (keptAs)
        *keptAs = aside;
    return {};
}

bool isSaveLeftoverName(const QString &fileName)
{
    // Only names made from a data file's: "<name>.txt.tavix-saving", or
    // QSaveFile's own name for it where it had to name its file at once, the
    // same with "." and six letters after it.
    static const QRegularExpression leftover(
        QStringLiteral(R"(\A.+\.txt\.tavix-saving(\.[A-Za-z]{6})?\z)"));
    return leftover.match(fileName).hasMatch();
}

void removeSaveLeftovers(const QString &folder, const std::function<QStringList()> &dataFileNames)
{
    std::optional<QStringList> names; // asked for at the first leftover only
    // Links, folders, pipes and devices are never made by a save, whatever
    // their name; nor is a file beside a data file Tavix does not write.
    QDirIterator entries(folder, {QStringLiteral("*") + SavingSuffix + QStringLiteral("*")},
                         QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString name = entry.fileName();
        const QString dataFile = name.left(name.lastIndexOf(SavingSuffix));
        // A leftover that cannot be removed harms nothing: it is never read.
        if (!entry.isFile() || entry.isSymLink() || !isSaveLeftoverName(name))
            continue;
        if (!names)
            names = dataFileNames();
        if (names->contains(dataFile))
            QFile::remove(entry.filePath());
    }
}

namespace {

// Folders only this user can enter: the private folder the session gives a
// user, where it is one.
QString privateRuntimeFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.startsWith(u'/'))
        return {};
    struct stat info = {};
    if (::lstat(QFile::encodeName(runtime).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return runtime + QStringLiteral("/Tavix");
}

} // namespace

QString writeRescueFile(const QString &baseName, const std::function<bool(QIODevice &)> &write)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // Never the shared temporary folder: the rows are the user's alone.
    const QString dataHome = userDataHome();
    for (const QString &folder :
         {dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/Tavix"),
          privateRuntimeFolder()}) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        // A rescue never replaces an earlier one.
        QString path =
            QDir(folder).filePath(QStringLiteral("%1 unsaved %2.txt").arg(baseName, stamp));
        for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
            path = QDir(folder).filePath(
                QStringLiteral("%1 unsaved %2 (%3).txt").arg(baseName, stamp).arg(n));
        // Readable by the user alone, as the data files are meant to be.
        if (writeFileAtomically(path, FileStamp::of(path).withPermissions(0600), write).ok())
            return path;
    }
    return {};
}

} // namespace tavix
