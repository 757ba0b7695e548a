/*
 * Advises the kernel to back the 2 MB-aligned inside of a buffer with huge pages, where
 * MADV_HUGEPAGE exists.
 */
#include "core/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace tavix {

void adviseHugePages(void *data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t Huge = 2 * 1024 * 1024;
    if (size < 2 * Huge)
        return;
    // begin rounds up and end rounds down. For example, data at 1 MB with size 5 MB gives 2 MB to
    // 6 MB.
    const std::uintptr_t begin = (std::uintptr_t(data) + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace tavix
