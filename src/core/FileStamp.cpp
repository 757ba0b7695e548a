/*
 * Takes a stamp of a path with lstat(), and with stat() as well when the path is a link. It copies
 * the file's type, permission bits, owner, size, modification and change times, inode and device
 * into the stamp. A digest of the bytes is kept only for contents of at most MaxDigestedBytes,
 * taken either from memory or by reading the file back. A digest of 0 marks none, so
 * holdsRememberedContent() is false whenever no digest was taken. withPermissions() changes the
 * bits only on a stamp of a missing path.
 */
#include "core/FileStamp.h"

#include <QFile>
#include <QHashFunctions>

#include <sys/stat.h>

namespace tavix {

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    if (path.isEmpty())
        return stamp;
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    // Nearly every path is no link: then the one look tells everything.
    if (::lstat(native.constData(), &info) != 0)
        return stamp;
    if (S_ISLNK(info.st_mode)) {
        stamp.m_link = true;
        // A link that leads nowhere returns with m_link true and m_exists false.
        if (::stat(native.constData(), &info) != 0)
            return stamp;
    }
    stamp.m_exists = true;
    stamp.m_regular = S_ISREG(info.st_mode);
    stamp.m_directory = S_ISDIR(info.st_mode);
    // Keeps only the rwx bits for owner, group and others, dropping the type and the setuid,
    // setgid and sticky bits.
    stamp.m_permissions = info.st_mode & 0777;
    stamp.m_owner = info.st_uid;
    stamp.m_size = info.st_size;
#if defined(__APPLE__)
    stamp.m_mtimeSeconds = info.st_mtimespec.tv_sec;
    stamp.m_mtimeNanoseconds = info.st_mtimespec.tv_nsec;
    stamp.m_ctimeSeconds = info.st_ctimespec.tv_sec;
    stamp.m_ctimeNanoseconds = info.st_ctimespec.tv_nsec;
#else
    stamp.m_mtimeSeconds = info.st_mtim.tv_sec;
    stamp.m_mtimeNanoseconds = info.st_mtim.tv_nsec;
    stamp.m_ctimeSeconds = info.st_ctim.tv_sec;
    stamp.m_ctimeNanoseconds = info.st_ctim.tv_nsec;
#endif
    stamp.m_inode = info.st_ino;
    stamp.m_device = info.st_dev;
    return stamp;
}

std::uint64_t FileStamp::digestOf(const char *data, std::int64_t size)
{
    // Never 0, which stands for no digest.
    return std::uint64_t(qHashBits(data, size_t(size), 0x7461766978)) | 1;
}

void FileStamp::rememberContent(const char *data, std::int64_t size)
{
    // Contents over the limit get digest 0, so the file is never judged unchanged by its bytes.
    m_digest = size <= MaxDigestedBytes ? digestOf(data, size) : 0;
}

namespace {

// The digest of what the file holds, 0 when it cannot be read or is too big.
std::uint64_t digestOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Reading one byte past the limit tells an oversized file from one of exactly the limit: 4 MiB
    // + 1 bytes read means too big, so the digest is 0.
    const QByteArray bytes = file.read(FileStamp::MaxDigestedBytes + 1);
    return bytes.size() <= FileStamp::MaxDigestedBytes
               ? FileStamp::digestOf(bytes.constData(), bytes.size())
               : 0;
}

} // namespace

void FileStamp::rememberContentOf(const QString &path)
{
    // m_size is the stamp's size. A file that has grown past the limit since the stamp was taken
    // is still caught by digestOfFile's own check.
    m_digest = m_size <= MaxDigestedBytes ? digestOfFile(path) : 0;
}

bool FileStamp::holdsRememberedContent(const QString &path) const
{
    return m_digest != 0 && digestOfFile(path) == m_digest;
}

FileStamp FileStamp::withPermissionsOf(const FileStamp &before) const
{
    // When there was nothing before, this stamp is returned unchanged.
    return before.m_exists ? withPermissions(before.m_permissions | S_IWUSR) : *this;
}

FileStamp FileStamp::withPermissions(unsigned permissionBits) const
{
    FileStamp stamp = *this;
    if (!m_exists)
        stamp.m_permissions = permissionBits & 0777;
    return stamp;
}

} // namespace tavix
