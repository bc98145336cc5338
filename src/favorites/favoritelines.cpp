/*
 * Takes a playlist's bytes apart into places in one buffer and puts them together again. The
 * constructor goes through the bytes once and notes, for each song, where its line and the
 * directive lines before it lie. The reading methods cut views from those places, while Insert
 * adds new bytes at the buffer's end and Remove, Move and Sort touch just the list of places.
 * Content then writes header, songs and tail in order. A view from Line holds only until the next
 * Insert or ClearSongs, since both change the buffer.
 */
#include "favorites/favoritelines.h"

#include "core/largeblocks.h"
#include "core/playlistline.h"
#include "core/savefile.h"
#include "core/utilities.h"

#include <algorithm>
#include <cstring>

namespace {

/**
 * Calls take(start, end) for every non-empty line of text (offsets into it),
 * the lines ended by CR LF, LF or CR. The ends are found by memchr, which
 * goes through a file of many megabytes many times faster than a loop would.
 */
template <class Take>
void forEachLine(QByteArrayView text, Take take)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    while (at < end) {
        const auto* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* stop = lf ? lf : end;
        // A CR ends a line too (before an LF it ends the same one).
        while (at < stop) {
            const auto* cr = static_cast<const char*>(std::memchr(at, '\r', stop - at));
            const char* lineEnd = cr ? cr : stop;
            // An empty stretch is passed over, so blank lines reach no caller.
            if (lineEnd > at)
                take(at - begin, lineEnd - begin);
            at = lineEnd + 1;
        }
        if (!lf)
            break;
        at = lf + 1;
    }
}

/** How many lines text holds at most (its LFs and one more): the room to keep for its songs. */
qsizetype lineCountBound(QByteArrayView text)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    qsizetype n = 1;
    while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at)))) {
        ++n;
        ++at;
    }
    return n;
}

QList<QByteArray> linesOf(QByteArrayView text)
{
    // The lines are copies with their own bytes, so header, tail and leads handed out outlive
    // changes to m_bytes.
    QList<QByteArray> lines;
    forEachLine(text, [&](qsizetype s, qsizetype e) { lines.append(text.sliced(s, e - s).toByteArray()); });
    return lines;
}

void appendLine(QByteArray& out, QByteArrayView line)
{
    out.append(line);
    out.append("\r\n", 2);
}

} // namespace

FavoriteLines::FavoriteLines(QByteArray data) : m_bytes(std::move(data))
{
    const QByteArrayView text = QByteArrayView(m_bytes).sliced(Utf8BomLength(m_bytes));
    // The scan counts from behind the byte-order mark but songs are stored as places in m_bytes,
    // so this difference is added: after a mark of 3 bytes, a song at 0 of text is kept as 3.
    const qsizetype offset = m_bytes.size() - text.size();
    qsizetype lead = -1; // start of the directive lines waiting for their song
    qsizetype leadEnd = 0;
    bool first = true;
    if (text.size() >= (1 << 20)) {
        m_songs.reserve(lineCountBound(text));
        PrepareLargeBlock(m_songs.data(), m_songs.capacity() * qsizetype(sizeof(Song)));
    }
    forEachLine(text, [&](qsizetype s, qsizetype e) {
        const QByteArrayView line = text.sliced(s, e - s);
        // Just the first non-empty line can be the header; a later "#EXTM3U" goes through the
        // directive test like any other line.
        if (first && line.startsWith("#EXTM3U")) {
            m_header.append(line.toByteArray());
        } else if (IsPlaylistDirective(line)) {
            // The first waiting directive fixes the start and later ones move just the end.
            // Directives at 0 to 2 and 4 to 6 give lead 0 and length 6, the line break between
            // them included.
            if (lead < 0)
                lead = offset + s;
            leadEnd = offset + e;
        } else {
            Song song{offset + s, e - s, 0, 0};
            if (lead >= 0) {
                song.lead = lead;
                song.leadLength = leadEnd - lead;
                lead = -1;
            }
            m_songs.append(song);
        }
        first = false;
    });
    // Directives after the last song have no song to go with and become the tail.
    if (lead >= 0)
        m_tail = linesOf(bytes(lead, leadEnd - lead));
}

FavoriteLines FavoriteLines::FromRows(const QList<FavoriteRow>& rows, const QList<QByteArray>& header,
                                      const QList<QByteArray>& tail)
{
    FavoriteLines lines;
    lines.m_header = header;
    lines.m_tail = tail;
    lines.m_songs.reserve(rows.size());
    // Insert skips a row without a line, so the result may count fewer songs than rows.
    for (const FavoriteRow& row : rows)
        lines.Insert(lines.Count(), row);
    return lines;
}

QByteArrayView FavoriteLines::bytes(qsizetype at, qsizetype length) const
{
    return QByteArrayView(m_bytes).sliced(at, length);
}

QByteArrayView FavoriteLines::Line(qsizetype i) const
{
    const Song& song = m_songs.at(i);
    return bytes(song.line, song.lineLength);
}

QList<QByteArray> FavoriteLines::Lead(qsizetype i) const
{
    const Song& song = m_songs.at(i);
    return song.leadLength ? linesOf(bytes(song.lead, song.leadLength)) : QList<QByteArray>();
}

FavoriteRow FavoriteLines::Row(qsizetype i) const
{
    FavoriteRow row = FavoriteRowFromLine(Line(i).toByteArray());
    row.Lead = Lead(i);
    return row;
}

QList<FavoriteRow> FavoriteLines::Rows() const
{
    QList<FavoriteRow> rows;
    rows.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        rows.append(Row(i));
    return rows;
}

qsizetype FavoriteLines::keep(QByteArrayView line)
{
    // The place is taken before the bytes go in. Appending may move the buffer, which is why songs
    // hold offsets and not pointers.
    const qsizetype at = m_bytes.size();
    m_bytes.append(line);
    return at;
}

void FavoriteLines::Insert(qsizetype i, const FavoriteRow& row)
{
    if (row.Line.isEmpty())
        return; // nothing could be written for it
    Song song;
    if (!row.Lead.isEmpty()) {
        QByteArray lead;
        for (const QByteArray& line : row.Lead)
            lead += line + '\n';
        // The length counts the final '\n' as well, unlike a lead read from a file; readers split
        // the lead into lines, so this makes no difference to them.
        song.leadLength = lead.size();
        song.lead = keep(lead);
    }
    song.lineLength = row.Line.size();
    song.line = keep(row.Line);
    m_songs.insert(std::clamp<qsizetype>(i, 0, Count()), song);
}

void FavoriteLines::Remove(qsizetype i)
{
    // The song's bytes stay in m_bytes, unused, until ClearSongs; i must be a valid index.
    m_songs.removeAt(i);
}

void FavoriteLines::Move(qsizetype from, qsizetype to)
{
    const Song song = m_songs.takeAt(from);
    // Count() is one less by now. With A, B, C, Move(0, 2) leaves B, C and inserts at 2, giving B,
    // C, A.
    m_songs.insert(std::clamp<qsizetype>(to, 0, Count()), song);
}

void FavoriteLines::Sort(bool descending)
{
    QStringList titles;
    titles.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        titles.append(SplitFavoritePath(PathOfPlaylistLine(Line(i))).Title);
    QList<Song> sorted;
    sorted.reserve(Count());
    // Titles are made once, before sorting, and the records then follow the order of indexes; no
    // line is moved in m_bytes.
    for (qsizetype i : SortedOrder(titles, descending))
        sorted.append(m_songs.at(i));
    m_songs = std::move(sorted);
}

void FavoriteLines::ClearSongs()
{
    m_songs.clear();
    // Dropping all bytes is possible because header and tail hold copies of their own.
    m_bytes.clear();
}

bool FavoriteLines::PlayersMisreadSome() const
{
    for (qsizetype i = 0; i < Count(); ++i) {
        if (PlayersMisreadLine(Line(i)))
            return true;
    }
    return false;
}

bool FavoriteLines::SameSongs(const FavoriteLines& other) const
{
    if (Count() != other.Count())
        return false;
    for (qsizetype i = 0; i < Count(); ++i) {
        // The player-safe forms are made just for lines whose bytes differ, which keeps comparing
        // two equal long lists quick.
        if (Line(i) != other.Line(i) && PlayerSafeLine(Line(i)) != PlayerSafeLine(other.Line(i)))
            return false;
        const Song& a = m_songs.at(i);
        const Song& b = other.m_songs.at(i);
        // Unequal bytes may still be the same lines with other line breaks ("#X" from a file,
        // "#X\n" from Insert), so Lead decides last.
        if ((a.leadLength || b.leadLength)
            && bytes(a.lead, a.leadLength) != other.bytes(b.lead, b.leadLength)
            && Lead(i) != other.Lead(i))
            return false;
    }
    return true;
}

QByteArray FavoriteLines::Content(const QList<QByteArray>& header, const QList<QByteArray>& tail) const
{
    QByteArray out;
    // Room for a CR LF after each song line and a little for the rest; an estimate, as out grows
    // when leads or header need more.
    out.reserve(m_bytes.size() + 2 * Count() + 64);
    for (const QByteArray& line : header)
        appendLine(out, line);
    for (const Song& song : m_songs) {
        if (song.leadLength) {
            const QByteArrayView lead = bytes(song.lead, song.leadLength);
            forEachLine(lead, [&](qsizetype s, qsizetype e) { appendLine(out, lead.sliced(s, e - s)); });
        }
        const QByteArrayView line = bytes(song.line, song.lineLength);
        if (PlayersMisreadLine(line))
            appendLine(out, PlayerSafeLine(line)); // stored by hand or by an older version
        else
            appendLine(out, line);
    }
    for (const QByteArray& line : tail)
        appendLine(out, line);
    // A first line beginning with the bytes of a byte-order mark gets a mark
    // before it: readers (this one and players) take that one away, not the
    // line's own bytes.
    if (out.startsWith("\xEF\xBB\xBF"))
        out.prepend("\xEF\xBB\xBF");
    return out;
}
