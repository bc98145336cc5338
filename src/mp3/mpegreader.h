#pragma once

// Reading a file for AnalyzeMpegStream: a few kept blocks, byte helpers and
// the sizes of the reads. Internal to the MPEG analysis.

#include "mp3/mpegstream.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <utility>

namespace mpegscan {

constexpr qint64 kSmallRead = 4096;        // one read at the start, after a long tag, at a spot
constexpr qint64 kTailRead = 160;          // kept for the ID3v1 reader: ID3v1 (128) and an APE footer (32)
// The read at the end: the tags above and the last frame before them (the
// longest MPEG-1 Layer III frame is 1441 bytes), in less than a page.
constexpr qint64 kEndRead = 2048;
constexpr qint64 kSyncSearchLimit = 65536; // junk searched before giving up on a file
constexpr qint64 kWalkRead = 65536;        // block size of a full frame walk

quint32 bigEndian16(const uchar* p);
quint32 littleEndian32(const uchar* p);
inline bool isSync(const uchar* p)
{
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}

/** The first k >= from with a sync at p + k and 4 bytes before n; n when there is none. */
qsizetype NextSync(const uchar* p, qsizetype from, qsizetype n);

/** One block of the file kept by a RangeReader. */
struct ReadBlock {
    qint64 pos = 0;
    qsizetype size = 0;  // bytes held
    quint64 used = 0;    // when it was last asked for
    int pins = 0;        // spans holding it: never replaced while there are any
    uchar* data = nullptr;
    std::unique_ptr<uchar[]> heap; // for a block larger than the inline one
    qsizetype heapSize = 0;
    uchar inlineData[4096];
};

/**
 * Bytes of the file at hand from some position on. While a span is held its
 * block stays as it is (other reads go to other blocks).
 */
class Span {
public:
    Span() = default;
    Span(ReadBlock* block, qsizetype begin) : m_block(block), m_begin(begin)
    {
        if (m_block)
            ++m_block->pins;
    }
    Span(const Span& other) : Span(other.m_block, other.m_begin) {}
    Span& operator=(const Span& other)
    {
        if (this != &other) {
            Span copy(other);
            std::swap(m_block, copy.m_block);
            std::swap(m_begin, copy.m_begin);
        }
        return *this;
    }
    ~Span()
    {
        if (m_block)
            --m_block->pins;
    }

    qsizetype size() const { return m_block ? m_block->size - m_begin : 0; }
    const uchar* data() const { return m_block ? m_block->data + m_begin : nullptr; }

private:
    ReadBlock* m_block = nullptr;
    qsizetype m_begin = 0;
};

/**
 * Reads the file in a few blocks and keeps the last six of them, so that the
 * small look-ups of the analysis (headers, tags) rarely read twice. Blocks of
 * up to 4 KiB live in the reader itself: the common file takes no memory from
 * the heap. Nothing outside [0, size) is ever asked of the source.
 */
class RangeReader {
public:
    RangeReader(MpegSource& source, qint64 size) : m_source(source), m_size(size) {}
    RangeReader(const RangeReader&) = delete;
    RangeReader& operator=(const RangeReader&) = delete;

    qint64 size() const { return m_size; }

    /**
     * True while this file may still have a free-format frame length measured
     * (each measurement searches up to 8 KiB): bounds the work on files full
     * of stray free-format headers.
     */
    bool mayMeasureFreeFormat() { return m_freeFormatBudget-- > 0; }

    /** The bytes at hand from pos on (maybe none); never reads. */
    Span cached(qint64 pos);

    /**
     * At least len bytes from pos on when the file has them (fewer at its end
     * or after a read error). When they are not at hand, reads a block of
     * max(len, readSize) bytes at pos.
     */
    Span view(qint64 pos, qint64 len, qint64 readSize = kSmallRead);

    /**
     * Reads up to len bytes at pos straight into out, past the blocks kept
     * (for a walk over the whole stream); the number read.
     */
    qint64 readInto(qint64 pos, uchar* out, qint64 len);

    /** Copies n bytes at pos; false when the file does not have them all. */
    bool copy(qint64 pos, qsizetype n, uchar* out);
    /** The same from the bytes at hand only. */
    bool copyCached(qint64 pos, qsizetype n, uchar* out);
    bool startsWith(qint64 pos, const char* text);

private:
    MpegSource& m_source;
    qint64 m_size;
    std::array<ReadBlock, 6> m_blocks;
    ReadBlock* m_last = nullptr; // the block asked for last: most look-ups land there again
    quint64 m_clock = 0;
    int m_freeFormatBudget = 16;
};

} // namespace mpegscan
