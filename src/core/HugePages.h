#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tavix {

// Memory fresh from the system costs a fault for every page at its first
// touch, and on a virtual machine a fault is dear. Buffers of 4 MB or more
// (the rows' starts and lengths, a sort's key lists) are advised to use
// pages of 2 MB: a few dozen faults instead of thousands.
void adviseHugePages(void *data, std::size_t size);

// Allocates arrays of 4 MB or more on a 2 MB boundary, advised as above, so
// that every page of them can be a big one.
template <typename T> struct HugePageAllocator
{
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U> &) {}

    T *allocate(std::size_t n)
    {
        const std::size_t size = n * sizeof(T);
        void *data = nullptr;
        if (size >= BigSize) {
            if (::posix_memalign(&data, HugeSize, size) != 0)
                throw std::bad_alloc();
            adviseHugePages(data, size);
        } else if (!(data = std::malloc(size ? size : 1))) {
            throw std::bad_alloc();
        }
        return static_cast<T *>(data);
    }
    void deallocate(T *data, std::size_t) { std::free(data); }

    friend bool operator==(const HugePageAllocator &, const HugePageAllocator &) { return true; }

    static constexpr std::size_t HugeSize = 2 * 1024 * 1024;
    static constexpr std::size_t BigSize = 2 * HugeSize;
};

} // namespace tavix
