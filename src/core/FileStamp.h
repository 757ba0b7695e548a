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

    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.m_exists == b.m_exists && a.m_regular == b.m_regular &&
               a.m_directory == b.m_directory && a.m_link == b.m_link &&
               a.m_permissions == b.m_permissions && a.m_owner == b.m_owner &&
               a.m_size == b.m_size && a.m_mtimeSeconds == b.m_mtimeSeconds &&
               a.m_mtimeNanoseconds == b.m_mtimeNanoseconds &&
               a.m_ctimeSeconds == b.m_ctimeSeconds &&
               a.m_ctimeNanoseconds == b.m_ctimeNanoseconds && a.m_inode == b.m_inode &&
               a.m_device == b.m_device;
    }

    // What Tavix last read from the file or wrote to it, where the file is
    // small enough to look at again (MaxDigestedBytes): a digest of its
    // bytes, 0 when unknown. Not part of the comparison of two stamps.
    static constexpr std::int64_t MaxDigestedBytes = 4 * 1024 * 1024;
    static std::uint64_t digestOf(const char *data, std::int64_t size);
    void rememberContent(const char *data, std::int64_t size);
    // The same for what the file at path holds now.
    void rememberContentOf(const QString &path);
    // Reads the file again and tells whether it still holds the bytes
    // remembered: a new mode or time alone is no other version.
    bool holdsRememberedContent(const QString &path) const;

    // This stamp of a missing path, carrying the permissions a new file there
    // is to take from the one that was there before (kept aside); the owner
    // may write it, as a save's file always can be.
    FileStamp withPermissionsOf(const FileStamp &before) const;
    // This stamp of a missing path, carrying the permission bits a new file
    // there is to take.
    FileStamp withPermissions(unsigned permissionBits) const;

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
    std::uint64_t m_digest = 0;
};

} // namespace tavix
