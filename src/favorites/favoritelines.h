#pragma once

#include "favorites/favorites.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

/**
 * A favourites file taken apart the way ParseFavorites does it (header, songs
 * each with the directive lines before it, tail), without a copy of each line:
 * the file's bytes are kept once and every song is a place in them. This is
 * the working list of the Favorites window, so a file of a million songs
 * costs little more than its own size. Songs added later are kept after the
 * file's bytes. Titles and folders are made only when asked for.
 */
class FavoriteLines {
public:
    FavoriteLines() = default;
    /** The parts of a favourites file's content (a byte-order mark is no part of the first line). */
    explicit FavoriteLines(QByteArray data);
    /** The lines of rows (rows without a line are left out), with a header and a tail. */
    static FavoriteLines FromRows(const QList<FavoriteRow>& rows, const QList<QByteArray>& header = {},
                                  const QList<QByteArray>& tail = {});

    qsizetype Count() const { return m_songs.size(); }
    /** The line of song i (0-based), as stored. */
    QByteArrayView Line(qsizetype i) const;
    /** The directive and comment lines just before song i, as stored. */
    QList<QByteArray> Lead(qsizetype i) const;
    /** Song i as the Favorites window shows it (Title, Path, Line and Lead). */
    FavoriteRow Row(qsizetype i) const;
    QList<FavoriteRow> Rows() const;
    const QList<QByteArray>& Header() const { return m_header; }
    const QList<QByteArray>& Tail() const { return m_tail; }

    /** Puts row's lead and line at i (Count() appends). A row without a line is not taken. */
    void Insert(qsizetype i, const FavoriteRow& row);
    void Remove(qsizetype i);
    /** Takes song from away and puts it at to (both 0-based, to counted after the taking). */
    void Move(qsizetype from, qsizetype to);
    /** The songs in the order of their Titles (see SortFavoriteRows). */
    void Sort(bool descending);
    /** Forgets every song; the header and the tail stay. */
    void ClearSongs();

    /** True when a song's line as stored is one that players misread (see PlayerSafeLine). */
    bool PlayersMisreadSome() const;
    /**
     * True when both hold the same songs in the same order, each with the same
     * lead (a line and its player-safe form count as the same).
     */
    bool SameSongs(const FavoriteLines& other) const;
    /**
     * The file's content: header, each song's lead and line, tail; every line
     * ended by CR LF. A song line is written in its player-safe form.
     */
    QByteArray Content() const { return Content(m_header, m_tail); }
    /** The same with another header and tail. */
    QByteArray Content(const QList<QByteArray>& header, const QList<QByteArray>& tail) const;

private:
    struct Song {
        qsizetype line = 0;       // where the song's line starts in m_bytes
        qsizetype lineLength = 0;
        qsizetype lead = 0;       // where its first directive line starts
        qsizetype leadLength = 0; // up to the end of its last one (blank lines between are skipped)
    };
    QByteArrayView bytes(qsizetype at, qsizetype length) const;
    qsizetype keep(QByteArrayView line);

    QByteArray m_bytes;
    QList<Song> m_songs;
    QList<QByteArray> m_header;
    QList<QByteArray> m_tail;
};

/**
 * Rewrites the favourites file from lines, atomically, keeping the header and
 * tail the file holds now. A file that already holds exactly these songs and
 * lines is left as it is. False with a reason when it could not be written;
 * the file then keeps what it held.
 */
[[nodiscard]] bool SaveFavoriteLines(const AppState& state, const FavoriteLines& lines,
                                     QString* error = nullptr);
