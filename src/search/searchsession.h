#pragma once

#include "search/findsongs.h"
#include "search/folderwalker.h"

#include <QStringList>

#include <functional>
#include <memory>

class CancelFlag;
class FolderCache;
class IDrives;

/** How one search attempt ended. */
enum class SearchEnd {
    NoFolders, // refused: the folder list is empty
    NoText,    // refused: the search text is empty
    Stopped,   // the user stopped it (the CancelFlag)
    NoMatch,
    Found,
};

/** What one search is asked to do; nothing else is read. */
struct SearchRequest {
    /** The search text as typed (split at the first "+", lower-cased). */
    QString text;
    /** The folder list elements, in order ("" is the root). */
    QStringList folders;
    bool subFolders = true;
    /** Walk every drive instead of the folders (the folders must still not be empty). */
    bool wholeComputer = false;
    /** The folder cache the walks use; null: the program's shared one, when it is on. */
    std::shared_ptr<FolderCache> cache;
    /** Walk live, without any folder cache. */
    bool noCache = false;
    /**
     * When set, each match is handed to it as it is found, in walk order, and
     * not kept in the outcome's paths (count still counts them): nothing
     * waits in memory for the end of the search.
     */
    std::function<void(const QString& path)> onMatch;
    /** A term without accented letters matches names whatever their accents. */
    bool foldAccents = true;
    /** Terms may also be found in the names of the folders below each searched one. */
    bool folderNames = false;
};

/** The cache a search or list with these choices uses: null walks live. */
std::shared_ptr<FolderCache> RequestedFolderCache(const std::shared_ptr<FolderCache>& cache,
                                                  bool noCache);

/** What one search found. */
struct SearchOutcome {
    SearchEnd end = SearchEnd::NoMatch;
    /** The matches, in walk order. */
    QStringList paths;
    qint64 count = 0;
    /** The elements that were neither a folder nor a drive (trimmed), in order. */
    QStringList missingFolders;
};

/**
 * One search, without windows and safe to run off the GUI thread: refuses an
 * empty folder list (NoFolders) or text (NoText), then walks every element of
 * request.folders in order, or with wholeComputer every drive, collecting the
 * matches. Each missing element goes to observer.FolderMissing when met and
 * into the outcome. Ends after the element (drive) during which cancel was
 * set, with Stopped. Folders come from the request's folder cache where they
 * have not changed. A whole-computer search walks two drives at a time, each
 * on a thread of its own (the observer is still called on this thread only,
 * its progress at least every 15 ms); the matches keep the drives' order.
 */
SearchOutcome RunSearchSession(const SearchRequest& request, IDrives& drives,
                               SearchObserver& observer, const CancelFlag& cancel);

/**
 * One walk of a search or a song list: folder ("" is the root), kept on its
 * file system or not, leaving out the folders skipped (null: none).
 */
using FolderWalk = std::function<void(const QString& folder, bool sameFileSystem, const WalkSkips* skipped)>;

/**
 * Walks each folder list element in order. An element is trimmed of blanks and
 * of one final separator; it is walked when it is a folder, or a drive root
 * (the empty text is the root; a drive stays on its file system); otherwise
 * missing gets the trimmed text and the next element follows. An element that
 * an earlier one's walk went through already (the same folder, or with
 * subFolders one inside it that the walk entered) is passed over, and a later
 * element's walk leaves out the folders earlier ones walked (skipped), so each
 * song is met once. Ends after the element during which cancelled() became
 * true. Returns the missing elements.
 */
QStringList WalkFolderList(const QStringList& elements, bool subFolders, IDrives& drives, const FolderWalk& walk,
                           const std::function<void(const QString&)>& missing,
                           const std::function<bool()>& cancelled);

/**
 * Walks every drive (mounted real file system; on Windows not A:), each
 * without crossing into other mounts. Ends after the drive during which
 * cancelled() became true.
 */
void WalkDrives(IDrives& drives, const FolderWalk& walk, const std::function<bool()>& cancelled);
