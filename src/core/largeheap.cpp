#include "core/largeheap.h"

#include <cstdint>
#include <cstdlib> // first: it says whether this is the GNU C library

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

void PrepareLargeHeap()
{
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    constexpr std::size_t kStep = std::size_t(64) << 20;
    // The heap's end before and after one growth of kStep: that span is
    // given to the kernel as fit for huge pages.
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // Blocks up to 32 MiB come from the heap too, not from mappings of their own.
    if (::mallopt(M_TOP_PAD, int(kStep)) != 1 || ::mallopt(M_TRIM_THRESHOLD, int(2 * kStep)) != 1
        || ::mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1)
        return;
    // More than the heap has left, so it grows now (volatile: the pair is not optimised away).
    void* volatile block = std::malloc(std::size_t(16) << 20);
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t start = (before + kHuge - 1) & ~(kHuge - 1);
    if (after > start + kHuge)
        ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}
#else
void PrepareLargeHeap() {}
#endif
