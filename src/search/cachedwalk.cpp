#include "search/cachedwalk.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <unordered_map>

CachedWalk::CachedWalk(CachedWalkShared& shared, const WalkOptions& options, WalkVisitor* visitor,
                       const RememberedTest* test, std::vector<std::uint32_t> testIds, FoundVisitor* found)
    : m_shared(shared), m_options(options), m_visitor(visitor), m_test(test), m_testIds(std::move(testIds)),
      m_folderStates(test && test->LooksAtFolders() && m_testIds.size() == RememberedTest::kFolderStates),
      m_found(found)
{
}

bool CachedWalk::cancelled()
{
    if (m_visitor) {
        m_visitor->Pump();
        return m_visitor->Cancelled();
    }
    m_found->Pump();
    return m_found->Cancelled();
}

QByteArray CachedWalk::currentPath() const
{
    return QByteArray::fromRawData(m_path.data(), qsizetype(m_path.size()));
}

bool CachedWalk::Run(CacheNode& root, const QString& folder, const QByteArray& path, const struct stat& st)
{
    m_checkDevice = m_options.sameFileSystem;
    m_device = st.st_dev;
    m_path.assign(path.constData(), std::size_t(path.size()));
    if (!enter(root, folder, -1, nullptr, &st, nullptr, 0, 0))
        return true;
    while (m_depth > 0) {
        CachedFrame& top = m_frames[m_depth - 1];
        CacheNode& node = *top.node;
        if (top.mode == CachedFrame::Mode::Use && top.skips) {
            // Only the entries that passed and the sub-folders need a look.
            // Both lists go by where the names lie (which grows with the entries' order); top.at
            // is past the last name looked at.
            const CacheMemo& memo = *top.memo;
            while (top.child < node.children.size() && node.children[top.child].offset < top.at)
                ++top.child;
            const std::uint32_t p = top.memoAt < memo.count ? memo.passed[top.memoAt] : node.namesSize;
            const bool subs = m_options.subFolders && top.child < node.children.size();
            const std::uint32_t c = subs ? node.children[top.child].offset : node.namesSize;
            const std::uint32_t offset = std::min(p, c);
            if (offset >= node.namesSize) {
                finish(top);
                if (cancelled())
                    return false;
                continue;
            }
            top.at = offset + 1;
            const char* name = node.names + offset;
            const std::size_t length = std::strlen(name);
            if (offset == p) {
                ++top.memoAt;
                if (!found(top, name, length))
                    return false;
            }
            if (offset == c)
                descend(top, node.children[top.child].index, offset, name, length); // `top` is not used after this
            continue;
        }
        if (top.next >= node.count) {
            const bool tested = top.mode != CachedFrame::Mode::All;
            finish(top);
            if (tested && cancelled()) // entries may have been passed over
                return false;
            continue;
        }
        const std::uint32_t index = top.next++;
        const std::uint32_t offset = top.at;
        const char* name = node.names + offset;
        const std::size_t length = std::strlen(name);
        top.at += std::uint32_t(length + 1);
        const bool isFolder = node.isFolder(index);
        if (!give(top, offset, name, length, isFolder))
            return false;
        if (isFolder && name[0] != '.' && m_options.subFolders)
            descend(top, index, offset, name, length); // `top` is not used after this
    }
    return true;
}

bool CachedWalk::found(CachedFrame& top, const char* name, std::size_t length)
{
    m_found->Found(top.folder, JoinFolderBytes(top.folder, name, length));
    return !cancelled();
}

bool CachedWalk::give(CachedFrame& top, std::uint32_t offset, const char* name, std::size_t length, bool isFolder)
{
    switch (top.mode) {
    case CachedFrame::Mode::All:
        m_visitor->Entry(top.folder, DirEntry{name, length, isFolder});
        return !cancelled();
    case CachedFrame::Mode::Make:
        if (!(m_folderStates ? m_test->Passes(DirEntry{name, length, isFolder}, top.state)
                             : m_test->Passes(DirEntry{name, length, isFolder})))
            return true;
        top.passed.push_back(offset);
        return found(top, name, length);
    case CachedFrame::Mode::Use:
        if (top.memoAt >= top.memo->count || top.memo->passed[top.memoAt] != offset)
            return true;
        ++top.memoAt;
        return found(top, name, length);
    }
    return true;
}

void CachedWalk::finish(CachedFrame& top)
{
    if (top.mode == CachedFrame::Mode::Make) { // whole: the memo is kept
        CacheMemo& memo = top.node->newMemo(testId(top));
        memo.setPassed(top.passed);
        top.passed.clear();
        m_shared.dirty = true; // the file keeps it
    }
    dropAhead(top);
    top.close();
    --m_depth;
}

/** The sub-folder entry index of top (its name at offset): looked at, then walked. */
bool CachedWalk::descend(CachedFrame& top, std::uint32_t index, std::uint32_t offset, const char* name,
                         std::size_t length)
{
    // The sub-folder's system path, as ChildSystemPath joins it.
    m_path.resize(top.pathLength);
    if (m_path.empty() || m_path.back() != '/')
        m_path += '/';
    m_path.append(name, length);
    // The one look at the folder: by name in its open parent (as it is opened).
    const ReadTicket ticket = m_ahead ? m_ahead->TicketFor(top.ahead, top.aheadAt, index) : 0;
    struct stat st {};
    bool statted = false;
    if (m_path.size() < PATH_MAX)
        statted = (top.fd() >= 0 ? ::fstatat(top.fd(), name, &st, AT_SYMLINK_NOFOLLOW) : ::stat(m_path.c_str(), &st)) == 0;
    const bool isFolder = statted && S_ISDIR(st.st_mode);
    bool enters = !(isFolder && m_options.skipped && m_options.skipped->Contains(st.st_dev, st.st_ino)); // walked already
    if (enters && m_checkDevice) {
        unsigned long device = st.st_dev;
        if (!isFolder && !WalkDeviceOf(top.fd(), name, currentPath(), &device))
            enters = false; // as the live walk, which asks the same way
        else if (device != m_device)
            enters = false;
    }
    if (!enters) {
        if (m_ahead)
            m_ahead->Drop(ticket);
        return false;
    }
    CacheNode& child = childAt(top, index, offset, isFolder ? &st : nullptr);
    return enter(child, JoinFolderBytes(top.folder, name, length), top.fd(), name, isFolder ? &st : nullptr, &top,
                 index, ticket);
}

/**
 * The node of the sub-folder of top's entry index, a folder whose look is st
 * (null: not a folder now). A new one is the node of the same folder (device
 * and inode) under its old name when this walk left that one behind (a folder
 * renamed or moved): what it holds stays as long as its look does.
 */
CacheNode& CachedWalk::childAt(CachedFrame& top, std::uint32_t index, std::uint32_t offset, const struct stat* st)
{
    auto& children = top.node->children;
    while (top.child < children.size() && children[top.child].index < index)
        ++top.child;
    if (top.child == children.size() || children[top.child].index != index) {
        std::unique_ptr<CacheNode> node;
        if (st && !m_leftBehind.empty()) {
            const auto found = m_leftBehind.find({std::uint64_t(st->st_dev), std::uint64_t(st->st_ino)});
            if (found != m_leftBehind.end()) {
                node = std::move(found->second);
                m_leftBehind.erase(found);
            }
        }
        CacheChild child{index, offset, node ? std::move(node) : std::make_unique<CacheNode>()};
        children.insert(top.child, std::move(child));
        m_shared.dirty = true;
    }
    return *children[top.child].node;
}

/**
 * Starts the walk of a folder (entry index of parent, read ahead under
 * ticket when not 0): FolderStarted, then its entries; false when it has none
 * to walk.
 */
bool CachedWalk::enter(CacheNode& node, QString text, int parentFd, const char* name, const struct stat* st,
                       const CachedFrame* parent, std::uint32_t index, ReadTicket ticket)
{
    if (m_depth == m_frames.size())
        m_frames.emplace_back(); // moves the frames: `parent` is not used after this
    CachedFrame& frame = m_frames[m_depth];
    frame.place.clear();
    if (parent) {
        parent = &m_frames[m_depth - 1];
        frame.fsKnown = parent->fsKnown && st && st->st_dev == parent->device;
        frame.fs = parent->fs;
        frame.state = m_folderStates ? m_test->FolderState(parent->state, name, std::strlen(name)) : 0;
        frame.place = parent->place;
        frame.place.push_back(index);
    } else {
        frame.fsKnown = false;
        frame.state = 0;
    }
    frame.close();
    frame.ahead.clear();
    frame.aheadAt = 0;
    frame.node = &node;
    frame.folder = std::move(text);
    frame.pathLength = m_path.size();
    frame.next = frame.at = 0;
    frame.child = 0;
    frame.device = st ? st->st_dev : 0;
    if (m_visitor)
        m_visitor->FolderStarted(frame.folder);
    else
        m_found->FolderStarted(frame.folder);
    const bool keepOpen = m_options.subFolders && m_depth < kOpenLevels;
    // What a reader read of it ahead: its look, then its entries, and it open.
    FolderRead pre;
    const bool readAhead = st && m_ahead && m_ahead->Take(ticket, name, std::strlen(name), pre);
    if (!st && m_ahead)
        m_ahead->Drop(ticket); // not a folder to read now
    OpenFolderPtr open = readAhead ? pre.folder : nullptr;
    const auto dropPre = [&] {
        if (readAhead)
            m_ahead->DropFrom(pre.children, 0);
    };
    if (st && !frame.fsKnown) { // another file system may begin here: ask it
        if (!open) {
            const int fd = OpenWalkFolder(currentPath(), parentFd, name);
            if (fd >= 0)
                open = std::make_shared<const OpenFolder>(fd);
        }
        if (!open) { // it cannot be read now: neither can the live walk
            if (node.known)
                m_shared.dirty = true;
            node.forget();
            return false;
        }
        frame.fsKnown = FileSystemOf(open->fd(), &frame.fs);
    }
    if (st && frame.fsKnown && node.known && MayReuseNames(node.look, node.racy, LookOf(*st, frame.fs))) {
        ++m_shared.reused;
        dropPre(); // its sub-folders are most likely the same as remembered too
        const bool keep = keepOpen && node.subFolders > 0;
        if (node.count == 0 || !keep) {
            open.reset();
        } else if (!open) {
            const int fd = OpenWalkFolder(currentPath(), parentFd, name);
            if (fd < 0) {
                node.forget();
                m_shared.dirty = true;
                return false;
            }
            open = std::make_shared<const OpenFolder>(fd);
        }
        frame.dir = std::move(open);
        if (node.count == 0)
            return false;
        chooseMode(frame, node);
        askAhead(frame, node);
        ++m_depth;
        return true;
    }
    if (!read(node, frame, std::move(open), readAhead ? &pre : nullptr, parentFd, name, keepOpen, st)
        || node.count == 0) {
        dropPre();
        frame.close();
        return false;
    }
    chooseMode(frame, node);
    if (readAhead && pre.childrenAsked)
        frame.ahead = std::move(pre.children); // its entries are those read ahead
    else {
        dropPre();
        askAhead(frame, node);
    }
    ++m_depth;
    return true;
}

void CachedWalk::chooseMode(CachedFrame& frame, CacheNode& node)
{
    frame.mode = CachedFrame::Mode::All;
    frame.memo = nullptr;
    frame.memoAt = 0;
    if (!m_test)
        return;
    frame.memo = node.memoFor(testId(frame));
    if (!frame.memo) {
        frame.mode = CachedFrame::Mode::Make;
        frame.passed.clear();
        return;
    }
    frame.mode = CachedFrame::Mode::Use;
    frame.skips = !m_options.subFolders || node.children.size() == node.subFolders;
}

/**
 * Gives the node the entries read (m_names, m_entries); sub-folders that are
 * still there keep their nodes (matched by name), the others are left behind
 * for childAt.
 */
void CachedWalk::replaceEntries(CacheNode& node)
{
    std::unordered_map<std::string_view, std::unique_ptr<CacheNode>> old;
    for (CacheChild& child : node.children)
        old.emplace(node.nameAt(child.offset), std::move(child.node));
    std::vector<CacheChild> children;
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        const char* n = m_names.data() + m_entries[i].offset;
        if (!m_entries[i].isFolder || n[0] == '.' || old.empty())
            continue;
        const auto found = old.find(std::string_view(n, m_entries[i].length));
        if (found != old.end() && found->second)
            children.push_back(CacheChild{i, m_entries[i].offset, std::move(found->second)});
    }
    for (auto& [name, child] : old) {
        if (child && child->known)
            m_leftBehind[{child->look.device, child->look.inode}] = std::move(child);
    }
    old.clear(); // before the names they point into go
    node.take(m_names, m_entries);
    node.children.assign(std::move(children));
}

/**
 * Reads a folder into its node (open: open already, else null; pre: what a
 * reader read of it ahead, else null); false (and the node forgotten) when it
 * cannot be opened. The look is the one taken before its entries were read
 * (looked, taken before it was opened, or the reader's): a change after it,
 * or another folder put in its place meanwhile, gives another look next time,
 * so the folder is read again.
 */
bool CachedWalk::read(CacheNode& node, CachedFrame& frame, OpenFolderPtr open, FolderRead* pre, int parentFd,
                      const char* name, bool keepOpen, const struct stat* looked)
{
    ++m_shared.read;
    const timespec now = pre ? pre->readAt : m_shared.clock();
    struct stat st {};
    bool statted = false;
    if (pre) {
        st = pre->st;
        statted = pre->statted;
    } else if (looked && S_ISDIR(looked->st_mode)) {
        st = *looked;
        statted = true;
    }
    if (!open) {
        const int fd = OpenWalkFolder(currentPath(), parentFd, name);
        if (fd >= 0)
            open = std::make_shared<const OpenFolder>(fd);
    }
    if (!open) {
        if (node.known)
            m_shared.dirty = true;
        node.forget();
        return false;
    }
    const int fd = open->fd();
    if (!statted && !pre)
        statted = ::fstat(fd, &st) == 0; // before the entries: a later change shows
    if (statted && (!frame.fsKnown || st.st_dev != frame.device)) {
        frame.fsKnown = FileSystemOf(fd, &frame.fs);
        frame.device = st.st_dev;
    }
    m_names.clear();
    m_entries.clear();
    if (pre) {
        m_names.swap(pre->names);
        m_entries.swap(pre->entries);
        if (!pre->complete)
            ReadOpenFolder(fd, m_names, m_entries); // the rest: the cache keeps the folder whole
    } else {
        const auto begun = std::chrono::steady_clock::now();
        ReadOpenFolder(fd, m_names, m_entries);
        if (m_ahead)
            m_ahead->ReadHere(std::chrono::steady_clock::now() - begun);
    }
    // The same entries as before (a folder read again only for the racy
    // rule, or changed and changed back) keep all that was made of them.
    const bool same = node.count == m_entries.size() && node.namesSize == m_names.size()
                      && std::memcmp(node.names, m_names.data(), m_names.size()) == 0
                      && std::all_of(m_entries.begin(), m_entries.end(), [&node, i = 0u](const RawEntry& e) mutable {
                             return node.isFolder(i++) == e.isFolder;
                         });
    if (!same) {
        replaceEntries(node);
        m_shared.dirty = true;
    }
    const bool wasKnown = node.known;
    const FolderLook wasLook = node.look;
    const bool wasRacy = node.racy;
    node.known = statted && frame.fsKnown;
    if (node.known) {
        node.look = LookOf(st, frame.fs);
        node.racy = ReadWhileNew(node.look, now, FolderCache::kRacyWindowNs);
    }
    if (node.known != wasKnown || !(node.look == wasLook) || node.racy != wasRacy)
        m_shared.dirty = true;
    if (keepOpen)
        frame.dir = std::move(open);
    return true;
}

/**
 * Asks for the sub-folders of frame (its node ready) that the walk will most
 * likely read to be read ahead: all of them on a file system that is read on
 * every walk, else those not remembered or to be read again; with theirs
 * below where nothing is remembered.
 */
void CachedWalk::askAhead(CachedFrame& frame, const CacheNode& node)
{
    if (!m_options.subFolders || node.subFolders == 0)
        return;
    if (!m_aheadTried) {
        m_aheadTried = true;
        m_ahead = MakeReadAhead(m_options, m_device, m_checkDevice, m_device, true, m_shared.clock);
    }
    if (!m_ahead || !m_ahead->Reads())
        return;
    const bool everyWalkReads = !frame.fsKnown || !StampsFollowContents(frame.fs.type);
    const OpenFolderPtr parent = m_depth < kOpenLevels ? frame.dir : nullptr;
    const QByteArray path(m_path.data(), qsizetype(frame.pathLength));
    const CacheChildren& children = node.children;
    std::size_t child = 0;
    bool asked = false;
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < node.count; ++i) {
        const char* name = node.names + offset;
        const std::size_t length = std::strlen(name);
        offset += std::uint32_t(length + 1);
        if (!node.isFolder(i) || name[0] == '.')
            continue;
        while (child < children.size() && children[child].index < i)
            ++child;
        const CacheNode* known = child < children.size() && children[child].index == i && children[child].node->known
                                     ? children[child].node.get()
                                     : nullptr;
        if (!everyWalkReads && known && !known->racy)
            continue;
        WalkPlace place = frame.place;
        place.push_back(i);
        const ReadTicket ticket = m_ahead->Ask(parent, name, length, ChildSystemPath(path, name, length),
                                               std::move(place), everyWalkReads || !known);
        frame.ahead.emplace_back(i, ticket);
        asked = true;
    }
    if (asked)
        m_ahead->Wake();
}

/** Drops the sub-folders of frame asked for ahead and not yet taken (there are none without readers). */
void CachedWalk::dropAhead(CachedFrame& frame)
{
    if (m_ahead)
        m_ahead->DropRest(frame.ahead, frame.aheadAt);
}
