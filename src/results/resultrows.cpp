/*
 * Turns song paths into the texts and rows of the Results list. The functions depend only on their
 * arguments, and paths are split and compared as plain text without looking at the disk.
 */
#include "results/resultrows.h"

#include "core/pathbytes.h"
#include "core/utilities.h"

using namespace Qt::StringLiterals;

ResultRowCells ResultRowCellsOf(const QString& path)
{
    // The last separator, looking from the next-to-last character backwards.
    qsizetype x = -1;
    // Starting at the next-to-last character keeps a closing separator in the name: "/a/b/" splits
    // into "/a/" and "b/". A path of one character or none skips the loop and leaves x at -1.
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        if (IsPathSeparator(path.at(i))) {
            x = i;
            break;
        }
    }
    // With x at -1 this takes the whole path, and left(0) below gives an empty folder.
    const QString name = path.mid(x + 1);
    ResultRowCells cells;
    // Four characters go whatever they are: "Song.flac" leaves "Song.".
    cells.title = ShownPath(name.size() >= 4 ? name.chopped(4) : name);
#ifdef Q_OS_WIN
    cells.folder = path.left(x + 1).toUpper();
#else
    // Letter case counts here: capitals would show a folder that does not exist.
    cells.folder = ShownPath(path.left(x + 1));
#endif
    return cells;
}

QStringList ResultRowPaths(const QStringList& resultPaths)
{
    QStringList paths;
    paths.reserve(std::min<qsizetype>(resultPaths.size(), kMaxResultRows));
    for (const QString& path : resultPaths) {
        // The limit counts kept paths, so empty entries do not use it up.
        if (paths.size() >= kMaxResultRows)
            break;
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

bool EndsInMp3(const QString& path)
{
    return path.right(4).toLower() == u".mp3";
}

QString FoundMatchesText(qint64 resultCount)
{
    return u"Found %1 songs matching"_s.arg(resultCount);
}

QString RemainingMatchesText(qint64 rowCount)
{
    return u"Remaining %1 songs matching"_s.arg(rowCount);
}

bool DetailsNeedConfirmation(qint64 rowCount)
{
    return rowCount > 200;
}

QString ConfirmDetailsText(qint64 rowCount)
{
    return u"There are %1 items listed.\r\nThese will take a while to extract all the details.\r\n"
           u"Do you want to preceed getting details ?"_s.arg(rowCount);
}
