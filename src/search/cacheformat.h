#pragma once

// The folder cache file's format: a 32-byte header (magic "SHFCACHE", version,
// the owner's user id, the payload's size and checksum), then the payload: the
// number of entries and of the names' bytes, the remembered tests' keys
// (numbered from 1), and the starting folders, oldest first, each with its key,
// path and tree of folders depth first. Written and read in pieces, so that
// neither needs the whole file in memory; the reader checks every step.

#include "search/cachenode.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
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

inline constexpr std::size_t kCacheHeaderSize = 32;

/** Takes the next piece of a file being written; false when it cannot. */
using CachePut = std::function<bool(const char*, std::size_t)>;
/** Gives at most the bytes asked for of a file being read; 0 at its end. */
using CacheRead = std::function<std::size_t(char*, std::size_t)>;

/** Writes the payload for roots to put; *header gets the header that goes before it. */
bool WriteCachePayload(const std::vector<CacheFileRoot>& roots, const std::vector<QByteArray>& testKeys,
                       const CachePut& put, QByteArray* header);

/** The payload's size and checksum from a header (kCacheHeaderSize bytes), when it is one of ours for this user. */
bool ReadCacheHeader(const char* header, std::uint64_t* size, std::uint64_t* sum);

/** Reads a payload of size bytes from read, as ParseCachePayload does (sum: the header's checksum, when checked). */
bool ReadCachePayload(CacheRead read, std::uint64_t size, const std::uint64_t* sum, LoadedCacheFile& out);
