#pragma once

#include "lists/listmaker.h"

#include <QStringList>

class CancelFlag;
class IDrives;
class ListProgress;

/** The progress window's first line while a list's folders are walked. */
inline constexpr char16_t kListWalkCaption[] = u"Searching....";

/** What one list session did. */
struct ListSessionOutcome {
    /** NoFolders, Stopped, NoSongs, Written or WriteFailed. */
    ListOutcome outcome = ListOutcome::NoFolders;
    /** The file written, or the one that could not be written. */
    QString path;
    /** Why the file could not be written. */
    QString error;
    /** The elements that were neither a folder nor a drive (trimmed), in order. */
    QStringList missingFolders;
    /** The songs found, and the list's entries (sorted unless stopped before). */
    qint64 count = 0;
    QStringList entries;
};

/**
 * The work of one text or HTML list, without windows and safe to run off the
 * GUI thread: refuses no folders (NoFolders), walks the folders (or every
 * drive) into the entries, sorts them ignoring letter case and writes the
 * document atomically as folder + request.name + ".txt" or ".html" (an empty
 * folder: no desktop folder was found, WriteFailed). The name is not checked
 * and nothing is asked or shown: the caller does that and shows the outcome.
 * progress gets Begin, the captions, the pumps and each missing folder (never
 * Starting or End). Ends with Stopped, nothing written, at the next step once
 * cancel is set.
 */
ListSessionOutcome RunListSession(const ListRequest& request, const QString& folder,
                                  IDrives& drives, ListProgress& progress,
                                  const CancelFlag& cancel);
