#pragma once

// What the folder cache keeps of one folder, in memory.

#include "search/cachelook.h"
#include "search/folderread.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/**
 * The entries of a folder that passed one remembered test (the walk's
 * RememberedTest, by its key), valid as long as the folder's entries stay
 * byte for byte as they are.
 */
struct CacheMemo {
    std::uint32_t test = 0;            // the cache's number of the test's key
    std::vector<std::uint32_t> passed; // entry indices, ascending
    /** The entries' texts (JoinFolder of the folder's text and the name); null: not made in this generation. */
    std::unique_ptr<QString[]> texts;
};

struct CacheNode;

/** A remembered sub-folder: its entry in the parent, where its name lies, its node. */
struct CacheChild {
    std::uint32_t index = 0;
    std::uint32_t offset = 0;
    std::unique_ptr<CacheNode> node;
};

/** One remembered folder. */
struct CacheNode {
    FolderLook look;
    /**
     * The entries' names, each NUL-terminated, one after another (namesSize
     * bytes), then a bit per entry (count of them) telling the folders.
     * Owned by the node (owned), or in the names read from the file.
     */
    const char* names = "";
    std::uint32_t namesSize = 0;
    std::uint32_t count = 0;
    std::uint32_t subFolders = 0; // entries that are folders not beginning with "."
    /** The walk generation whose folder texts the memos' texts were made with (0: none). */
    std::uint32_t textGeneration = 0;
    bool known = false; // names hold the folder as last read, under look
    bool racy = false;  // read while its stamp was new: read it again
    bool owned = false;
    /** By entry index, ascending. */
    std::vector<CacheChild> children;
    /** The most recently used first; at most kMemosPerFolder. */
    std::vector<CacheMemo> memos;

    static constexpr std::size_t kMemosPerFolder = 3;

    CacheNode() = default;
    CacheNode(const CacheNode&) = delete;
    CacheNode& operator=(const CacheNode&) = delete;
    ~CacheNode() { dropNames(); }

    const unsigned char* bits() const { return reinterpret_cast<const unsigned char*>(names + namesSize); }
    bool isFolder(std::uint32_t index) const { return bits()[index / 8] & (1u << (index % 8)); }
    /** The name at offset (its NUL ends it). */
    std::string_view nameAt(std::uint32_t offset) const { return {names + offset, std::strlen(names + offset)}; }
    /** Bytes of the names block with its folder bits. */
    std::size_t blockSize() const { return namesSize + (count + 7) / 8; }

    /** Takes the entries read (a block of exactly their size); children and memos are the caller's. */
    void take(const std::string& newNames, const std::vector<RawEntry>& entries);
    /** Names, children and memos dropped: the folder is not known. */
    void forget();
    /** The memo of test, moved to the front; null when there is none. */
    CacheMemo* memoFor(std::uint32_t test);
    /** A new, empty memo of test at the front (the oldest beyond kMemosPerFolder goes). */
    CacheMemo& newMemo(std::uint32_t test);
    /** Drops the memos' texts (their folder text changed). */
    void dropTexts();

private:
    void dropNames();
};

/** What a node and all below it hold in memory (allocated sizes, the names it owns). */
struct CacheNodeBytes {
    std::int64_t folders = 0;
    std::int64_t entries = 0;
    std::int64_t nameBytes = 0; // the names, without their NULs
    std::int64_t memoryBytes = 0;
};
void AddNodeBytes(const CacheNode& node, CacheNodeBytes& bytes);
