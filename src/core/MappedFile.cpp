#include "core/MappedFile.h"

#include <QFile>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavix {

namespace {

// A mapped file's state, shared with the handler of the system's call.
enum State : int {
    Free,    // not in use
    Claimed, // being set up
    Mapped,  // the file's pages, under a lease
    Copying, // the bytes being copied in place of the file's pages
    Copied,  // a copy, no lease
    Closing, // being given back
};

struct Slot
{
    std::atomic<int> state{Free};
    // Written before the state becomes Mapped, read after it was seen so.
    std::atomic<int> fd{-1};
    void *mapping = nullptr;
    // Address room of the mapping's size, reserved beforehand, which takes
    // the copy: the handler needs no memory of the C library's.
    void *spare = nullptr;
    std::size_t bytes = 0;
    std::size_t length = 0; // whole pages
};

constexpr int SlotCount = 64;
Slot mappedFiles[SlotCount];

int leaseSignal()
{
    return SIGRTMIN + 5;
}

// The bytes copied in place of the file's pages, at the same address, then
// the lease given back, so that the program waiting for it goes on. Runs in
// the handler of the system's call, on whatever thread it interrupted, or
// where a lease was asked back before the slot was ready: only calls that
// are safe there.
void keepCopy(Slot &slot)
{
    int expected = Mapped;
    if (!slot.state.compare_exchange_strong(expected, Copying, std::memory_order_acq_rel))
        return;
    std::memcpy(slot.spare, slot.mapping, slot.bytes);
    ::mprotect(slot.spare, slot.length, PROT_READ);
    if (::mremap(slot.spare, slot.length, slot.length, MREMAP_MAYMOVE | MREMAP_FIXED,
                 slot.mapping) != MAP_FAILED)
        slot.spare = nullptr;
    // Where the copy could not take the mapping's place (the system's limit
    // of mappings reached), the lease is given back all the same: kept, it
    // would only hold the other program up until the system takes it back.
    ::fcntl(slot.fd.load(std::memory_order_relaxed), F_SETLEASE, F_UNLCK);
    slot.state.store(Copied, std::memory_order_release);
}

void leaseAskedBack(int, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    for (Slot &slot : mappedFiles) {
        if (slot.state.load(std::memory_order_acquire) == Mapped &&
            slot.fd.load(std::memory_order_relaxed) == info->si_fd)
            keepCopy(slot);
    }
    errno = savedErrno;
}

bool handlerInstalled()
{
    static const bool installed = [] {
        struct sigaction current = {};
        if (::sigaction(leaseSignal(), nullptr, &current) != 0 ||
            ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler != SIG_DFL))
            return false; // someone else's signal
        struct sigaction action = {};
        action.sa_sigaction = leaseAskedBack;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(leaseSignal(), &action, nullptr) != 0)
            return false;
        // A signal blocked by whoever started the program would never reach
        // the handler, and the lease would only end when the system takes it
        // back. Threads started from here on inherit this.
        sigset_t lease;
        sigemptyset(&lease);
        sigaddset(&lease, leaseSignal());
        return ::pthread_sigmask(SIG_UNBLOCK, &lease, nullptr) == 0;
    }();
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
        ::munmap(slot.mapping, slot.length);
    if (slot.spare)
        ::munmap(slot.spare, slot.length);
    const int fd = slot.fd.load(std::memory_order_relaxed);
    if (fd >= 0)
        ::close(fd);
    slot.mapping = slot.spare = nullptr;
    slot.fd.store(-1, std::memory_order_relaxed);
    slot.state.store(Free, std::memory_order_release);
}

} // namespace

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
    // Only once the lease is held is the size the one to map: nobody can
    // change the file any more without Tavix knowing.
    if (::fcntl(fd, F_SETSIG, leaseSignal()) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 ||
        ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < LeastBytes ||
        qint64(std::size_t(status.st_size)) != qint64(status.st_size)) {
        release(*slot);
        return {};
    }
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    slot->bytes = std::size_t(status.st_size);
    slot->length = (slot->bytes + page - 1) / page * page;
    void *mapping = ::mmap(nullptr, slot->length, PROT_READ, MAP_PRIVATE, fd, 0);
    void *spare = ::mmap(nullptr, slot->length, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    slot->mapping = mapping == MAP_FAILED ? nullptr : mapping;
    slot->spare = spare == MAP_FAILED ? nullptr : spare;
    if (!slot->mapping || !slot->spare) {
        release(*slot);
        return {};
    }
    slot->state.store(Mapped, std::memory_order_release);
    // A lease asked back while the slot was being set up was not answered.
    if (::fcntl(fd, F_GETLEASE) != F_RDLCK)
        keepCopy(*slot);
    const auto index = int(slot - mappedFiles);
    return std::shared_ptr<const MappedFile>(
        new MappedFile(index, static_cast<const char *>(mapping), qint64(status.st_size)));
}

MappedFile::~MappedFile()
{
    Slot &slot = mappedFiles[m_slot];
    for (;;) {
        int state = slot.state.load(std::memory_order_acquire);
        if (state == Copying) {
            ::sched_yield();
            continue;
        }
        if (slot.state.compare_exchange_weak(state, Closing, std::memory_order_acq_rel))
            break;
    }
    // Out of the user's way: see release().
    if (m_size >= LeastBytes)
        QThreadPool::globalInstance()->start([&slot] { release(slot); });
    else
        release(slot);
}

bool MappedFile::isCopy() const
{
    return mappedFiles[m_slot].state.load(std::memory_order_acquire) == Copied;
}

} // namespace tavix
