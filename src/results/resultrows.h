#pragma once

#include <QString>
#include <QStringList>

// The rows of the Results list, without the window. A row shows its song's
// title and folder; it keeps the real full path of its file, which is what
// playing, details, favourites, tags and dragging use.

namespace ResultColumns {
/** Column numbers of the Results list (sub-item numbers; 0 is the row's own text). */
enum : int { Title = 0, Play = 1, Length = 2, Size = 3, Genre = 4, Path = 5, Count = 6 };

/** What the Results list shows of one column. */
struct Column {
    const char16_t* header; // the header's text
    int widthTwips;         // the designed width
    bool rightAligned;      // its header and cells stand at the right
};

/** The columns in column order: the one place a column is described. */
inline constexpr Column kColumns[Count] = {
    {u"Title", 3000, false}, {u"Play", 200, true},   {u"Length", 600, true},
    {u"Size", 640, false},   {u"Genre", 700, false}, {u"Path", 3000, false},
};
} // namespace ResultColumns

/** The Results list holds at most this many rows, however many songs matched. */
inline constexpr int kMaxResultRows = 3001;

/** The two cells a row is made with. */
struct ResultRowCells {
    /** The file name less its last four characters ("Some Song" for "Some Song.mp3"), as shown. */
    QString title;
    /**
     * The folder with its final separator, as shown: as it is on disk where
     * letter case counts ("/music/Pop/"), in capital letters on Windows.
     */
    QString folder;
};

/**
 * The Title and Path cells of the song at path. The folder ends at the last
 * separator before the path's final character. A file name of fewer than four
 * characters (a file named "mp3") keeps its whole name as the title; a path
 * without a separator has an empty folder.
 */
ResultRowCells ResultRowCellsOf(const QString& path);

/**
 * The paths the Results list makes its rows from, in search order: the
 * non-empty entries of resultPaths, at most kMaxResultRows of them.
 */
QStringList ResultRowPaths(const QStringList& resultPaths);

/** True when the last four characters of path, in lower case, are ".mp3". */
bool EndsInMp3(const QString& path);

/** The text of the match label as the window opens: "Found 12 songs matching". */
QString FoundMatchesText(qint64 resultCount);
/** The text of the match label after a key press or a removal: "Remaining 11 songs matching". */
QString RemainingMatchesText(qint64 rowCount);

/**
 * The question asked before the details of more than 200 rows are filled
 * ("Confirm Getting Details"): true when rowCount asks for it.
 */
bool DetailsNeedConfirmation(qint64 rowCount);
QString ConfirmDetailsText(qint64 rowCount);
inline constexpr auto kConfirmDetailsTitle = "Confirm Getting Details";
