#include "core/largeblocks.h"

#include <cstdint>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr qsizetype kLargeBlock = 1 << 20;
#if defined(Q_OS_LINUX) && !defined(MADV_POPULATE_WRITE)
constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older systems refuse it
#endif
} // namespace

void PrepareLargeBlock(void* data, qsizetype bytes)
{
#ifdef Q_OS_LINUX
    if (!data || bytes < kLargeBlock)
        return;
    // Whole pages inside the block only: the pages at its edges may be shared with other data.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(bytes)) / page * page;
    if (to <= from)
        return;
    void* start = reinterpret_cast<void*>(from);
    // Both are hints; a refusal leaves the pages to come one at a time.
    (void)::madvise(start, to - from, MADV_HUGEPAGE);
    (void)::madvise(start, to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

void PrepareLargeHeap()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    constexpr int kStep = 64 << 20;
    if (::mallopt(M_TOP_PAD, kStep) != 1 || ::mallopt(M_TRIM_THRESHOLD, 2 * kStep) != 1
        || ::mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1)
        return;
    // One block more than the heap has left makes it grow now by a step
    // (volatile: the pair is not optimised away); that span is then marked.
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    void* volatile block = std::malloc(std::size_t(16) << 20);
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t start = (before + kHuge - 1) & ~(kHuge - 1);
    if (after > start + kHuge)
        (void)::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
#endif
}
