// The folder cache file's reader over any bytes (another program or user can
// plant the file): it never reads outside the input and never crashes; what it
// accepts holds together (every remembered sub-folder is a folder entry of its
// parent not beginning with ".", every remembered match an entry), and written
// again it reads back to the same bytes.
//
// Input: a whole file (it begins with "SHFCACHE"; its header is checked), or
// else a payload, which is also tried behind a header made for it (so the
// fuzzer reaches the steps past the checksum).

#include "search/cacheformat.h"

#include <algorithm>
#include <cstring>

namespace {

bool holdsTogether(const CacheNode& root)
{
    std::vector<const CacheNode*> stack {&root};
    while (!stack.empty()) {
        const CacheNode* n = stack.back();
        stack.pop_back();
        if (!n->known && (n->count != 0 || !n->children.empty()))
            return false;
        std::uint32_t at = 0;
        std::vector<std::uint32_t> offsets;
        for (std::uint32_t i = 0; i < n->count; ++i) {
            offsets.push_back(at);
            const std::size_t length = std::strlen(n->names + at);
            if (length == 0 || std::memchr(n->names + at, '/', length))
                return false;
            at += std::uint32_t(length + 1);
        }
        if (at != n->namesSize)
            return false;
        for (const CacheChild& child : n->children) {
            if (child.index >= n->count || child.offset != offsets[child.index] || !n->isFolder(child.index)
                || n->names[child.offset] == '.' || !child.node)
                return false;
            stack.push_back(child.node.get());
        }
        for (const CacheMemo& memo : n->memos) {
            for (std::size_t i = 0; i < memo.count; ++i) {
                if (!std::binary_search(offsets.begin(), offsets.end(), memo.passed[i])
                    || (i > 0 && memo.passed[i] <= memo.passed[i - 1]))
                    return false;
            }
        }
    }
    return true;
}

QByteArray written(const LoadedCacheFile& file)
{
    std::vector<CacheFileRoot> roots;
    for (const auto& root : file.roots)
        roots.push_back(CacheFileRoot{root.key, root.path, root.node.get()});
    return SerialiseCacheFile(roots, file.testKeys);
}

void check(const LoadedCacheFile& file)
{
    for (const auto& root : file.roots) {
        if (!holdsTogether(*root.node))
            __builtin_trap();
    }
    const QByteArray once = written(file);
    LoadedCacheFile again;
    if (!ParseCacheFile(once.constData(), std::size_t(once.size()), again))
        __builtin_trap();
    if (written(again) != once || again.roots.size() != file.roots.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    // Copies of exactly the input's size, so that a read beyond it is caught.
    std::vector<char> input(bytes, bytes + size);
    LoadedCacheFile file;
    if (size >= 8 && std::memcmp(bytes, "SHFCACHE", 8) == 0) {
        if (ParseCacheFile(input.data(), input.size(), file))
            check(file);
        return 0;
    }
    if (ParseCachePayload(input.data(), input.size(), file))
        check(file);
    const QByteArray whole = CacheFileHeader(bytes, size) + QByteArray(bytes, qsizetype(size));
    std::vector<char> withHeader(whole.constData(), whole.constData() + whole.size());
    LoadedCacheFile headed;
    if (ParseCacheFile(withHeader.data(), withHeader.size(), headed) != ParseCachePayload(input.data(), input.size(), file))
        __builtin_trap();
    return 0;
}
