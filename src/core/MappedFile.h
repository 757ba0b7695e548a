#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace tavix {

// A big file's bytes where they already lie, in the system's cache, mapped
// read-only: nothing is copied into fresh memory, which on a big file costs
// more than finding its rows.
//
// A mapping alone is not safe to keep: another program that cut the file
// short would end Tavix at the next touch of a page past the new end, and
// one that wrote into it would change the rows under Tavix's feet. So a
// file is only mapped under a read lease: before any program may open the
// file for writing or cut it short, the system stops that program and tells
// Tavix, which then puts a copy of the bytes in place of the mapping, at the
// same address, and lets the other program go on. Replacing the file by
// renaming another over it, as Tavix itself saves, needs nothing: the
// mapping keeps the old file's bytes.
//
// Where a lease cannot be had (the file is open for writing somewhere, the
// file system or the system does not grant leases, or too many files are
// mapped), nothing is mapped and the file is to be read instead.
class MappedFile
{
public:
    // Files smaller than this are read: a mapping saves too little on them.
    static constexpr qint64 LeastBytes = 4 * 1024 * 1024;

    // The whole file mapped, or none.
    static std::shared_ptr<const MappedFile> map(const QString &path);

    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const char *data() const { return m_data; }
    qint64 size() const { return m_size; }
    // Whether the bytes are a copy now: another program asked for the file.
    bool isCopy() const;

private:
    MappedFile(int slot, const char *data, qint64 size) : m_slot(slot), m_data(data), m_size(size)
    {
    }

    int m_slot;
    const char *m_data;
    qint64 m_size;
};

} // namespace tavix
