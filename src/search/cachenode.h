#pragma once

// What the folder cache keeps of one folder, in memory.

#include "search/cachelook.h"
#include "search/folderread.h"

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
    std::uint32_t test = 0;  // the cache's number of the test's key
    std::uint32_t count = 0; // the entries that passed
    std::unique_ptr<std::uint32_t[]> passed; // where their names lie (CacheNode::names), ascending

    void setPassed(const std::vector<std::uint32_t>& indices);
};

struct CacheNode;

/** A remembered sub-folder: its entry in the parent, where its name lies, its node. */
struct CacheChild {
    std::uint32_t index = 0;
    std::uint32_t offset = 0;
    std::unique_ptr<CacheNode> node;
};

/** The remembered sub-folders of a folder: nothing held for the many folders that have none. */
class CacheChildren {
public:
    std::size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_list ? m_list->capacity() : 0; }
    CacheChild& operator[](std::size_t i) { return (*m_list)[i]; }
    const CacheChild& operator[](std::size_t i) const { return (*m_list)[i]; }
    CacheChild* begin() { return m_list ? m_list->data() : nullptr; }
    CacheChild* end() { return begin() + size(); }
    const CacheChild* begin() const { return m_list ? m_list->data() : nullptr; }
    const CacheChild* end() const { return begin() + size(); }
    CacheChild& emplace_back() { return grown().emplace_back(); }
    void insert(std::size_t at, CacheChild&& child)
    {
        auto& list = grown();
        list.insert(list.begin() + std::ptrdiff_t(at), std::move(child));
    }
    void reserve(std::size_t n)
    {
        if (n > 0)
            grown().reserve(n);
    }
    void assign(std::vector<CacheChild>&& list)
    {
        m_list = list.empty() ? nullptr : std::make_unique<std::vector<CacheChild>>(std::move(list));
    }
    void clear() { m_list.reset(); }

private:
    std::vector<CacheChild>& grown()
    {
        if (!m_list)
            m_list = std::make_unique<std::vector<CacheChild>>();
        return *m_list;
    }
    std::unique_ptr<std::vector<CacheChild>> m_list;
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
    bool known = false; // names hold the folder as last read, under look
    bool racy = false;  // read while its stamp was new: read it again
    bool owned = false;
    /** By entry index, ascending. */
    CacheChildren children;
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
