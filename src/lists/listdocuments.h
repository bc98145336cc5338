#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CancelFlag;
class HtmlListFolders;
class ListProgress;
class QIODevice;

// The two song-list documents, UTF-8 with CR LF line ends, and the helpers
// of a list run that are not walking.

/** The folders named by a list: FolderList with every "*" as " and ", or the whole-computer text. */
QString ListFoldersText(const QString& folderList, bool wholeComputer);

/**
 * Writes the text list to out: the heading lines (maker, contact, count,
 * folders, a rule), then the entries (each already ending in CR LF) in their
 * order, then one empty line. count is written as it is, however large.
 * progress.Pump after every chunk written; false when a write failed or
 * cancel became set.
 */
bool WriteTextList(QIODevice& out, qint64 count, const QString& foldersText,
                   const QStringList& entries, const CancelFlag& cancel, ListProgress& progress);

/**
 * Writes the HTML list to out: the heading lines, then the link line of each
 * entry (ExtractSongName: its sort key removed) in their order, then the
 * closing line. The folders text is escaped here. progress.Pump after every
 * chunk written; false when a write failed or cancel became set.
 */
bool WriteHtmlList(QIODevice& out, qint64 count, const QString& foldersText,
                   const QStringList& entries, const HtmlListFolders& folders,
                   const CancelFlag& cancel, ListProgress& progress);

/**
 * Why name + extension cannot be a list file in the desktop folder, or the
 * empty text when it can: it must be a plain file name (no folder separator,
 * not "." or "..", no control character, no character this system refuses,
 * not too long).
 */
QString ListNameProblem(const QString& name, const QString& extension);
