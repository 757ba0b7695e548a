#pragma once

#include <QString>

#include <cstdint>

namespace tavix {

// What a file on disk looked like at one moment, enough to tell that some
// other program has written, replaced or removed it since. The change time
// is set by the system at every write and cannot be set back by a program,
// so even a change of one byte that keeps the size and the modification
// time is seen.
class FileStamp
{
public:
    // No file: a stamp taken of a missing path.
    FileStamp() = default;
    // One stat() of path; a link is followed.
    static FileStamp of(const QString &path);

    bool exists() const { return m_exists; }
    // An ordinary file, not a folder, a pipe or a device.
    bool isRegularFile() const { return m_regular; }
    // Seconds since the epoch of the last modification, for telling the user when.
    std::int64_t modifiedSeconds() const { return m_mtimeSeconds; }

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

private:
    bool m_exists = false;
    bool m_regular = false;
    std::int64_t m_size = 0;
    std::int64_t m_mtimeSeconds = 0;
    std::int64_t m_mtimeNanoseconds = 0;
    std::int64_t m_ctimeSeconds = 0;
    std::int64_t m_ctimeNanoseconds = 0;
    std::uint64_t m_inode = 0;
    std::uint64_t m_device = 0;
};

} // namespace tavix
