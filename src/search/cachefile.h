#pragma once

// The folder cache's file: its format, and reading and writing it safely.
//
// The file lies in a folder of the user's own that nobody else may write
// (checked on the open folder, which is opened without following a link);
// it is read whole into memory (never left mapped, so a file cut short by
// another program cannot hurt a walk) and only when it is a plain file of the
// user's; it is written as a new file beside the old one, made through the
// folder's descriptor without following links, then renamed over the name.
//
// Layout: a 32-byte header (magic "SHFCACHE", version, the owner's user id,
// the payload's size and checksum), then the payload: the number of entries,
// the remembered tests' keys (numbered from 1), and the starting folders,
// oldest first, each with its key, path and tree of folders depth first.

#include "search/cachenode.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

/** One starting folder as the file keeps it. */
struct CacheFileRoot {
    QByteArray key;  // the starting folder's identity (16 bytes)
    QByteArray path; // the path it was last walked by
    CacheNode* node = nullptr;
};

/**
 * The file's bytes for roots (oldest first), in memory. testKeys[id] is the
 * key of the test the memos number id (index 0 unused); only the tests some
 * memo uses are written.
 */
QByteArray SerialiseCacheFile(const std::vector<CacheFileRoot>& roots, const std::vector<QByteArray>& testKeys);

/** What a file held. */
struct LoadedCacheFile {
    /** The tests' keys; the memos number them from 1 (index 0 is empty). */
    std::vector<QByteArray> testKeys;
    struct Root {
        QByteArray key;
        QByteArray path;
        std::unique_ptr<CacheNode> node;
    };
    std::vector<Root> roots;        // oldest first
    std::unique_ptr<char[]> names;  // where the nodes' names lie, one block of namesSize bytes
    std::size_t namesSize = 0;
};

/**
 * Parses a whole file (header and payload); false when anything in it is
 * wrong: another version, another user's, a checksum that does not match, any
 * step that does not add up. Never reads beyond size.
 */
bool ParseCacheFile(const char* data, std::size_t size, LoadedCacheFile& out);

/** The same for a payload alone (no header to check). */
bool ParseCachePayload(const char* payload, std::size_t size, LoadedCacheFile& out);

/** The 32 header bytes of a file whose payload is payload (as SerialiseCacheFile makes them). */
QByteArray CacheFileHeader(const char* payload, std::size_t size);

/**
 * Opens the folder that holds file (a path), creating it (and a missing
 * parent) for the user only when create is set: its last step is not followed
 * when it is a symbolic link, and it is used only when it is a folder the user
 * owns that neither its group nor others may write. -1 (with a reason in why)
 * otherwise; *missing (when given) tells a folder that is not there. *name
 * gets the file's name within the folder.
 */
int OpenCacheFolder(const QString& file, bool create, QByteArray* name, QString* why, bool* missing = nullptr);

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
