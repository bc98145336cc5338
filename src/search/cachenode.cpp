/*
 * Keeps a folder's names, its memos and its children in memory. Names and folder bits share one
 * block, which a node either owns or merely points into; take replaces it, and forget empties the
 * node. The memo list is kept with the latest used in front.
 */
#include "search/cachenode.h"

#include <algorithm>

void CacheNode::dropNames()
{
    if (owned)
        delete[] names;
    // An empty literal rather than null, so names can always be read; it must not be freed, hence
    // owned is cleared.
    names = "";
    owned = false;
    namesSize = count = 0;
}

void CacheNode::take(const std::string& newNames, const std::vector<RawEntry>& entries)
{
    dropNames();
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::size_t bitBytes = (n + 7) / 8;
    char* block = new char[newNames.size() + bitBytes];
    std::memcpy(block, newNames.data(), newNames.size());
    std::memset(block + newNames.size(), 0, bitBytes);
    subFolders = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!entries[i].isFolder)
            continue;
        block[newNames.size() + i / 8] = char(block[newNames.size() + i / 8] | (1 << (i % 8)));
        subFolders += newNames[entries[i].offset] != '.' ? 1 : 0;
    }
    names = block;
    owned = true;
    namesSize = static_cast<std::uint32_t>(newNames.size());
    count = n;
    // Memos refer to places in the old names, so they go; the swap also gives back their memory.
    // Children are left to the caller.
    std::vector<CacheMemo>().swap(memos);
}

void CacheNode::forget()
{
    dropNames();
    known = racy = false;
    subFolders = 0;
    children.clear();
    std::vector<CacheMemo>().swap(memos);
}

CacheMemo* CacheNode::memoFor(std::uint32_t test)
{
    const auto found = std::find_if(memos.begin(), memos.end(), [test](const CacheMemo& m) { return m.test == test; });
    if (found == memos.end())
        return nullptr;
    // Moving the found memo to the front leaves the longest unused at the end, where newMemo drops
    // it. The pointer is good only until the list changes again.
    std::rotate(memos.begin(), found, found + 1);
    return &memos.front();
}

CacheMemo& CacheNode::newMemo(std::uint32_t test)
{
    if (memos.size() >= kMemosPerFolder)
        memos.pop_back();
    memos.insert(memos.begin(), CacheMemo{test, 0, nullptr});
    return memos.front();
}

void CacheMemo::setPassed(const std::vector<std::uint32_t>& indices)
{
    count = static_cast<std::uint32_t>(indices.size());
    passed.reset(count > 0 ? new std::uint32_t[count] : nullptr);
    std::copy(indices.begin(), indices.end(), passed.get());
}

void AddNodeBytes(const CacheNode& node, CacheNodeBytes& bytes)
{
    std::vector<const CacheNode*> stack {&node};
    while (!stack.empty()) {
        const CacheNode* n = stack.back();
        stack.pop_back();
        bytes.folders += n->known ? 1 : 0;
        bytes.entries += n->count;
        // Takes off one byte per entry for its NUL.
        bytes.nameBytes += std::int64_t(n->namesSize) - n->count;
        bytes.memoryBytes += std::int64_t(sizeof(CacheNode) + (n->owned ? n->blockSize() : 0)
                                          + n->children.capacity() * sizeof(CacheChild)
                                          + (n->children.empty() ? 0 : sizeof(std::vector<CacheChild>))
                                          + n->memos.capacity() * sizeof(CacheMemo));
        for (const CacheMemo& memo : n->memos)
            bytes.memoryBytes += std::int64_t(memo.count * sizeof(std::uint32_t));
        for (const CacheChild& child : n->children)
            stack.push_back(child.node.get());
    }
}
