#pragma once

#include <QString>

#include <cstdint>

namespace tavix {

// What a file on disk looked like at one moment, enough to tell that some
// other program has written, replaced or removed it since. The change time
// is set by the system at every write and cannot be set back by a program,
// so even a change of one byte that keeps the size and the modification
// time is seen. A save takes what it must know of the path from the same
// look, so the path is not looked up once more.
class FileStamp
{
public:
    // No file: a stamp taken of a missing path.
    FileStamp() = default;
    // One lstat() of path, and one stat() more only where it is a link, which
    // is followed.
    static FileStamp of(const QString &path);

    // Whether the path leads to something; false for a link that leads nowhere.
    bool exists() const { return m_exists; }
    // An ordinary file, not a folder, a pipe or a device.
    bool isRegularFile() const { return m_regular; }
    bool isDirectory() const { return m_directory; }
    // Whether the path itself is a link, leading somewhere or not.
    bool isSymLink() const { return m_link; }
    // The permission bits (rwx for owner, group and others) of what the path leads to.
    unsigned permissionBits() const { return m_permissions; }
    // The size in bytes of what the path leads to.
    std::int64_t size() const { return m_size; }
    // The user id that owns what the path leads to.
    std::uint32_t owner() const { return m_owner; }
    // Seconds since the epoch of the last modification, for telling the user when.
    std::int64_t modifiedSeconds() const { return m_mtimeSeconds; }

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

private:
    bool m_exists = false;
    bool m_regular = false;
    bool m_directory = false;
    bool m_link = false;
    unsigned m_permissions = 0;
    std::uint32_t m_owner = 0;
    std::int64_t m_size = 0;
    std::int64_t m_mtimeSeconds = 0;
    std::int64_t m_mtimeNanoseconds = 0;
    std::int64_t m_ctimeSeconds = 0;
    std::int64_t m_ctimeNanoseconds = 0;
    std::uint64_t m_inode = 0;
    std::uint64_t m_device = 0;
};

} // namespace tavix
