#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

namespace tavix {

// A big file's bytes where they already lie, in the system's cache, mapped
// read-only: the rows can be split at once, without first copying the file
// into fresh memory, which on a big file costs more than finding its rows.
// The copy is made a moment later, once the rows are shown.
//
// A mapping alone is not safe to keep: another program that cut the file
// short would end Tavix at the next touch of a page past the new end, and
// one that wrote into it would change the rows under Tavix's feet. So a
// file is only mapped under a read lease, and a moment after the rows are split, a
// thread of its own copies the bytes into memory of Tavix's own and puts
// the copy in place of the mapping, at the same address, a megabyte at a
// time; then the lease is given back. Until then, a program
// that opens the file for writing or cuts it short is stopped by the system
// and Tavix is told, which makes the copy at once and lets it go on.
// Replacing the file by renaming another over it, as Tavix saves, needs
// nothing: the mapping keeps the old file's bytes.
//
// Not covered: a Tavix stopped (Ctrl+Z, a debugger) between the open and
// the end of the copy for longer than the system's lease time (45 s by
// default), and a program that cuts the file short by opening it for
// reading with O_TRUNC, which the system lets pass a read lease.
//
// Where a lease cannot be had (the file is open for writing somewhere, the
// file system is not a local one, or the system grants no leases), nothing
// is mapped and the file is to be read instead.
class MappedFile
{
public:
    // Files smaller than this are read: a mapping saves too little on them.
    static constexpr qint64 LeastBytes = 4 * 1024 * 1024;

    // The whole file mapped, or none. The byte after the file's last one
    // reads as NUL, as after a QByteArray's.
    static std::shared_ptr<const MappedFile> map(const QString &path);
    // Whether files in this folder may be mapped: a local file system, where
    // every writer must ask for the lease.
    static bool isLocalFileSystem(const QString &folder);

    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const char *data() const { return m_data; }
    qint64 size() const { return m_size; }
    // Starts the copy on a thread of its own, CopyAfter from now: by then
    // the rows just split are on screen, and the copy does not slow their
    // first paint. Until it is made, the copy is made when the lease is
    // asked back, or by makeCopy().
    void copyInBackground() const;
    static constexpr std::chrono::milliseconds CopyAfter{100};
    // Whether the bytes are a copy of Tavix's own by now.
    bool isCopy() const;
    // Makes the copy now, or waits for the one being made.
    void makeCopy() const;

private:
    MappedFile(int slot, const char *data, qint64 size) : m_slot(slot), m_data(data), m_size(size)
    {
    }

    int m_slot;
    const char *m_data;
    qint64 m_size;
};

} // namespace tavix
