#include "core/MappedFile.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tavix {

namespace {

// A mapped file's state, shared with the handler of the system's call.
enum State : int {
    Free,     // not in use
    Claimed,  // being set up
    Mapped,   // the file's pages, under a lease
    Copying,  // the bytes being copied in place of the file's pages
    Copied,   // a copy, no lease
    Closing,  // being given back
    Orphaned, // being copied, its owner gone: given back at once
};

struct Slot
{
    std::atomic<int> state{Free};
    // Written before the state becomes Mapped, read after it was seen so.
    std::atomic<int> fd{-1};
    void *mapping = nullptr; // the file's pages, then a NUL page
    // Address room of the mapping's size, reserved beforehand, which takes
    // the copy: no memory of the C library's is needed for it.
    void *spare = nullptr;
    std::size_t bytes = 0;
    std::size_t length = 0; // whole pages
    std::size_t moved = 0;  // how much of the copy took the mapping's place
};

constexpr int SlotCount = 64;
Slot mappedFiles[SlotCount];

std::size_t pageSize()
{
    return std::size_t(::sysconf(_SC_PAGESIZE));
}

int leaseSignal()
{
    return SIGRTMIN + 5;
}

void release(Slot &slot);

// The bytes copied in place of the file's pages, at the same address, a
// megabyte at a time, so that the memory held grows by a megabyte at most;
// then the lease is given back, so that a program waiting for it goes on.
// Runs on the copying thread, or in the handler of the system's call, on
// whatever thread it interrupted: only calls that are safe there.
void keepCopy(Slot &slot)
{
    int expected = Mapped;
    if (!slot.state.compare_exchange_strong(expected, Copying, std::memory_order_acq_rel))
        return;
    const int fd = slot.fd.load(std::memory_order_relaxed);
    constexpr std::size_t Step = 1024 * 1024;
    bool whole = true;
    while (slot.moved < slot.length) {
        // A copy its owner no longer needs is not finished.
        if (slot.state.load(std::memory_order_acquire) == Orphaned) {
            whole = false;
            break;
        }
        const std::size_t at = slot.moved;
        const std::size_t count = std::min(Step, slot.length - at);
        char *const to = static_cast<char *>(slot.spare) + at;
        char *const from = static_cast<char *>(slot.mapping) + at;
        // Read from the file, not from its pages: had the system taken the
        // lease back meanwhile (Tavix stopped for long) and the file been
        // cut short, the read comes up short instead of ending the program.
        const std::size_t wanted = at < slot.bytes ? std::min(count, slot.bytes - at) : 0;
        for (std::size_t done = 0; done < wanted;) {
            const ssize_t n = ::pread(fd, to + done, wanted - done, off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        if (::mremap(to, count, count, MREMAP_MAYMOVE | MREMAP_FIXED, from) == MAP_FAILED) {
            // The system's limit of mappings reached: the file's pages stay
            // where the copy could not go, and so does the lease.
            whole = false;
            break;
        }
        ::mprotect(from, count, PROT_READ);
        slot.moved = at + count;
    }
    if (whole)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    int copying = Copying;
    if (!slot.state.compare_exchange_strong(copying, whole ? Copied : Mapped,
                                            std::memory_order_acq_rel))
        release(slot); // its owner let go of it meanwhile
}

void leaseAskedBack(int signal, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    for (Slot &slot : mappedFiles) {
        if (slot.state.load(std::memory_order_acquire) != Mapped)
            continue;
        const int fd = slot.fd.load(std::memory_order_relaxed);
        // The lease's own signal names its file; plain SIGIO comes instead
        // when the system's queue of signals is full, and names none.
        if (signal == SIGIO ? ::fcntl(fd, F_GETLEASE) != F_RDLCK
                            : info->si_code == POLL_MSG && info->si_fd == fd)
            keepCopy(slot);
    }
    errno = savedErrno;
}

// Takes a signal that nobody else handles; false when someone does.
bool handle(int signal)
{
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) != 0 ||
        ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL))
        return false;
    struct sigaction action = {};
    action.sa_sigaction = leaseAskedBack;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(signal, &action, nullptr) != 0)
        return false;
    // A signal blocked by whoever started the program would never reach
    // the handler. Threads started from here on inherit this.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr) == 0;
}

bool handlerInstalled()
{
    static const bool installed = handle(leaseSignal()) && handle(SIGIO);
    return installed;
}

Slot *claimSlot()
{
    for (Slot &slot : mappedFiles) {
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel))
            return &slot;
    }
    return nullptr;
}

// Frees what a slot holds; the last reference to a file replaced since
// frees its pages in the system's cache, which takes a while for a big one.
void release(Slot &slot)
{
    if (slot.mapping)
        ::munmap(slot.mapping, slot.length + pageSize());
    if (slot.spare && slot.moved < slot.length)
        ::munmap(static_cast<char *>(slot.spare) + slot.moved, slot.length - slot.moved);
    const int fd = slot.fd.load(std::memory_order_relaxed);
    if (fd >= 0)
        ::close(fd);
    slot.mapping = slot.spare = nullptr;
    slot.moved = slot.bytes = slot.length = 0;
    slot.fd.store(-1, std::memory_order_relaxed);
    slot.state.store(Free, std::memory_order_release);
}

// Network and user-space file systems, and shared folders of a virtual
// machine, grant leases too, but writes from the other side of the mount do
// not ask for them.
bool isLocal(const struct statfs &status)
{
    switch (static_cast<unsigned long>(status.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

bool MappedFile::isLocalFileSystem(const QString &folder)
{
    struct statfs status = {};
    return ::statfs(QFile::encodeName(folder).constData(), &status) == 0 && isLocal(status);
}

std::shared_ptr<const MappedFile> MappedFile::map(const QString &path)
{
    if (!handlerInstalled())
        return {};
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    Slot *slot = claimSlot();
    if (!slot) {
        ::close(fd);
        return {};
    }
    slot->fd.store(fd, std::memory_order_relaxed);
    struct stat status = {};
    struct statfs fileSystem = {};
    // Only once the lease is held is the size the one to map: nobody can
    // change the file any more without Tavix knowing.
    if (::fstatfs(fd, &fileSystem) != 0 || !isLocal(fileSystem) ||
        ::fcntl(fd, F_SETSIG, leaseSignal()) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 ||
        ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < LeastBytes) {
        release(*slot);
        return {};
    }
    const std::size_t page = pageSize();
    slot->bytes = std::size_t(status.st_size);
    slot->length = (slot->bytes + page - 1) / page * page;
    // Room for the file and a page of NUL bytes after it; the file goes
    // over the start.
    void *room = ::mmap(nullptr, slot->length + page, PROT_READ,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        release(*slot);
        return {};
    }
    slot->mapping = room;
    void *spare = ::mmap(nullptr, slot->length, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    slot->spare = spare == MAP_FAILED ? nullptr : spare;
    if (!slot->spare ||
        ::mmap(room, slot->length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        release(*slot);
        return {};
    }
    slot->state.store(Mapped, std::memory_order_release);
    // A lease asked back while the slot was being set up was not answered.
    if (::fcntl(fd, F_GETLEASE) != F_RDLCK)
        keepCopy(*slot);
    return std::shared_ptr<const MappedFile>(
        new MappedFile(int(slot - mappedFiles), static_cast<const char *>(room), status.st_size));
}

MappedFile::~MappedFile()
{
    Slot &slot = mappedFiles[m_slot];
    for (;;) {
        int state = slot.state.load(std::memory_order_acquire);
        // A copy under way is not waited for: whoever makes it gives the
        // slot back when done.
        if (state == Copying) {
            if (slot.state.compare_exchange_weak(state, Orphaned, std::memory_order_acq_rel))
                return;
            continue;
        }
        if (slot.state.compare_exchange_weak(state, Closing, std::memory_order_acq_rel))
            break;
    }
    // Out of the user's way: see release().
    QThreadPool::globalInstance()->start([&slot] { release(slot); });
}

void MappedFile::copyInBackground() const
{
    // A thread that starts only after the owner let go finds the slot given
    // back, or taken by another file, whose copy it then makes as that
    // file's own thread would.
    Slot &slot = mappedFiles[m_slot];
    try {
        std::thread([&slot] {
            std::this_thread::sleep_for(CopyAfter);
            keepCopy(slot);
        }).detach();
    } catch (const std::system_error &) {
        // Without a thread, the copy is made when the lease is asked back.
    }
}

bool MappedFile::isCopy() const
{
    return mappedFiles[m_slot].state.load(std::memory_order_acquire) == Copied;
}

void MappedFile::makeCopy() const
{
    Slot &slot = mappedFiles[m_slot];
    keepCopy(slot);
    while (slot.state.load(std::memory_order_acquire) == Copying)
        ::sched_yield();
}

} // namespace tavix
