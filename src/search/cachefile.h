#pragma once

// The folder cache's file on disk: found, read and written safely.
//
// The file lies in a folder of the user's own that nobody else may write
// (checked on the open folder, which is opened without following a link);
// it is read in pieces into memory (never left mapped, so a file cut short by
// another program cannot hurt a walk) and only when it is a plain file of the
// user's; it is written as a new file beside the old one, made through the
// folder's descriptor without following links, then renamed over the name.

#include "search/cacheformat.h"

#include <QByteArray>
#include <QString>

/**
 * Opens the folder that holds file (a path), creating it (and a missing
 * parent) for the user only when create is set: its last step is not followed
 * when it is a symbolic link, and it is used only when it is a folder the user
 * owns that neither its group nor others may write. -1 (with a reason in why)
 * otherwise; *missing (when given) tells a folder that is not there. *name
 * gets the file's name within the folder.
 */
int OpenCacheFolder(const QString& file, bool create, QByteArray* name, QString* why, bool* missing = nullptr);

/** Deletes the cache file (a path), only where OpenCacheFolder would use its folder. */
void RemoveCacheFile(const QString& file);

/**
 * Reads the file name of the open folder dirFd, as ParseCacheFile does, in
 * pieces (only the names are kept, in one block): only a plain file the user
 * owns, never through a symbolic link, never blocking. False when it is
 * missing, not such a file, or not whole and right.
 */
bool LoadCacheFile(int dirFd, const QByteArray& name, LoadedCacheFile& out);

/**
 * Writes the file for roots as the file name of the open folder dirFd, in
 * pieces: a new file beside it (O_EXCL, O_NOFOLLOW, through dirFd, mode
 * 0600), renamed over the name, so a symbolic link there is replaced, never
 * written through, and a reader sees the old file or the new one whole. No
 * sync: a file cut by a crash fails its checksum and is rebuilt. False with a
 * reason on failure (nothing changed).
 */
bool WriteCacheFile(int dirFd, const QByteArray& name, const std::vector<CacheFileRoot>& roots,
                    const std::vector<QByteArray>& testKeys, QString* error);
