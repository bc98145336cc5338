#include "core/largeblocks.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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
