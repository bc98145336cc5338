/*
 * Serves byte ranges of the source from a small set of blocks, reading only when no single block
 * covers the request. A lookup tries the block used last, then the others, and otherwise refills
 * the least recently used block that no span holds. Spans point straight into a block, so their
 * pins are what keep their bytes from being overwritten. Short reads show up as short spans, which
 * the copying and comparing helpers turn into false.
 */
#include "mp3/mpegreader.h"

#include <algorithm>
#include <cstring>

namespace mpegscan {

quint32 bigEndian16(const uchar* p)
{
    return (quint32(p[0]) << 8) | quint32(p[1]);
}

quint32 littleEndian32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The search stops 3 bytes early so a whole header fits: with n = 10 the last position tried is 6,
// covering bytes 6 to 9.
qsizetype NextSync(const uchar* p, qsizetype from, qsizetype n)
{
    while (from + 3 < n) {
        const void* ff = std::memchr(p + from, 0xFF, size_t(n - 3 - from));
        if (!ff)
            return n;
        from = static_cast<const uchar*>(ff) - p;
        if ((p[from + 1] & 0xE0) == 0xE0)
            return from;
        ++from;
    }
    return n;
}

Span RangeReader::cached(qint64 pos)
{
    if (m_last && m_last->size > 0 && pos >= m_last->pos && pos < m_last->pos + m_last->size)
        return Span(m_last, qsizetype(pos - m_last->pos));
    for (ReadBlock& b : m_blocks) {
        if (b.size > 0 && pos >= b.pos && pos < b.pos + b.size)
            return Span(&b, qsizetype(pos - b.pos));
    }
    return {};
}

Span RangeReader::view(qint64 pos, qint64 len, qint64 readSize)
{
    if (pos < 0 || pos >= m_size || len <= 0)
        return {};
    len = std::min(len, m_size - pos);
    // No new stamp is needed here: the last block already carries the highest clock value.
    if (m_last && m_last->size > 0 && pos >= m_last->pos && pos + len <= m_last->pos + m_last->size)
        return Span(m_last, qsizetype(pos - m_last->pos));
    ReadBlock* slot = nullptr;
    for (ReadBlock& b : m_blocks) {
        if (b.size > 0 && pos >= b.pos && pos + len <= b.pos + b.size) {
            b.used = ++m_clock;
            m_last = &b;
            return Span(&b, qsizetype(pos - b.pos));
        }
        // Blocks never filled have stamp 0, so they are taken before any filled one is replaced.
        if (b.pins == 0 && (!slot || b.used < slot->used))
            slot = &b;
    }
    if (!slot) // every block is held (never in practice): read nothing rather than overwrite one
        return {};
    const qint64 want = std::min(std::max(len, readSize), m_size - pos);
    if (want <= qint64(sizeof slot->inlineData)) {
        slot->data = slot->inlineData;
    } else {
        // A heap buffer only grows and stays with its block, so later large reads can reuse it.
        if (slot->heapSize < want) {
            slot->heap = std::make_unique_for_overwrite<uchar[]>(size_t(want));
            slot->heapSize = qsizetype(want);
        }
        slot->data = slot->heap.get();
    }
    slot->pos = pos;
    slot->used = ++m_clock;
    const qint64 got = m_source.readAt(pos, reinterpret_cast<char*>(slot->data), want);
    // A negative result counts as 0 bytes, leaving an empty block that no lookup matches.
    slot->size = qsizetype(std::clamp<qint64>(got, 0, want));
    m_last = slot;
    if (slot->size == 0)
        return {};
    return Span(slot, 0);
}

qint64 RangeReader::readInto(qint64 pos, uchar* out, qint64 len)
{
    if (pos < 0 || pos >= m_size || len <= 0)
        return 0;
    const qint64 want = std::min(len, m_size - pos);
    return std::clamp<qint64>(m_source.readAt(pos, reinterpret_cast<char*>(out), want), 0, want);
}

bool RangeReader::copy(qint64 pos, qsizetype n, uchar* out)
{
    const Span s = view(pos, n);
    if (s.size() < n)
        return false;
    std::memcpy(out, s.data(), size_t(n));
    return true;
}

bool RangeReader::copyCached(qint64 pos, qsizetype n, uchar* out)
{
    // Only one block is consulted, so bytes split across two blocks count as not at hand.
    const Span s = cached(pos);
    if (s.size() < n)
        return false;
    std::memcpy(out, s.data(), size_t(n));
    return true;
}

bool RangeReader::startsWith(qint64 pos, const char* text)
{
    const qsizetype n = qsizetype(std::strlen(text));
    const Span s = view(pos, n);
    return s.size() >= n && std::memcmp(s.data(), text, size_t(n)) == 0;
}

} // namespace mpegscan
