#pragma once

/**
 * Readies the heap of a process that is about to build many small blocks
 * at once (the folder cache read from its file: tens of thousands of
 * folders): the heap grows in large steps that the kernel may back with huge
 * pages, so touching it costs one page fault per 2 MiB instead of one per
 * 4 KiB. Call once, first thing in main. Does nothing where the C library or
 * the kernel offers no such thing; memory not touched is never taken.
 */
void PrepareLargeHeap();
