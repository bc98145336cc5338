#pragma once

#include <QtGlobal>

/**
 * Asks the system to back a large block of memory at once, with huge pages
 * where it has them, before it is written, instead of one page at a time as
 * each is first touched (which costs most of the time of reading or indexing
 * a file of many megabytes on some machines). Does nothing for blocks under a
 * megabyte or where the system has no such request; the block works the same
 * either way.
 */
void PrepareLargeBlock(void* data, qsizetype bytes);

/**
 * Readies the heap of a process that builds many small blocks at once (the
 * folder cache read from its file: tens of thousands of folders): the heap
 * grows in 64 MiB steps, its first step marked fit for huge pages, so that
 * filling it costs one page fault per 2 MiB instead of one per 4 KiB. Blocks
 * up to 32 MiB come from the heap (where the C library's own rule ends up
 * once large blocks have come and gone). Call once, first thing in main.
 * Does nothing where the C library or the kernel offers no such thing;
 * memory not touched is never taken.
 */
void PrepareLargeHeap();
