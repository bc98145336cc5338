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
