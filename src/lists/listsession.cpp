/*
 * Runs one song list from start to finish: the walk fills result.entries and result.count through
 * a collector that refers to them, the entries are sorted in place, and the writer then streams
 * them into the file. For HTML, the folder numbers given out during the walk are needed again by
 * the sort and the writer, so one HtmlListFolders lives through all three phases. The outcome
 * becomes Stopped as soon as the walk returns, and the later returns on a stop rely on that.
 */
#include "lists/listsession.h"

#include "core/cancelflag.h"
#include "core/savefile.h"
#include "core/utilities.h"
#include "lists/listdocuments.h"
#include "lists/listprogress.h"
#include "lists/listwalkers.h"
#include "search/foldercache.h"
#include "search/folderwalker.h"
#include "search/searchsession.h"

using namespace Qt::StringLiterals;

namespace {

/** The stop test between phases: the progress is told, then the flag decides. */
bool stoppedBetweenPhases(const CancelFlag& cancel, ListProgress& progress)
{
    // The pump goes first because it may itself set cancel, as StateListProgress does; tested the
    // other way round, a stop asked for meanwhile would be missed here.
    progress.PumpNow();
    return cancel.IsCancelled();
}

} // namespace

ListSessionOutcome RunListSession(const ListRequest& request, const QString& folder,
                                  IDrives& drives, ListProgress& progress,
                                  const CancelFlag& cancel)
{
    ListSessionOutcome result;
    const bool html = request.kind == ListKind::Html;
    // Refused before Begin, so no progress window is opened. A whole-computer run needs a
    // non-empty request.folders too.
    if (request.folders.isEmpty()) {
        result.outcome = ListOutcome::NoFolders;
        return result;
    }

    progress.Begin(QString::fromUtf16(kListWalkCaption));

    // The folders (or every drive) are walked by the search's rules.
    HtmlListFolders songFolders;
    const ListCollector collector{result.entries, result.count, progress, cancel};
    const std::shared_ptr<FolderCache> cache = RequestedFolderCache(request.cache, request.noCache);
    // The false a collector returns on a stop is dropped here; the loops over drives and folders
    // learn of it through cancelled.
    const FolderWalk walk = [&](const QString& walked, bool sameFileSystem, const WalkSkips* skipped) {
        const WalkOptions options{request.subFolders, sameFileSystem, skipped};
        if (html)
            CollectHtmlList(walked, options, collector, songFolders, cache.get());
        else
            CollectTextList(walked, options, collector, cache.get());
    };
    const auto cancelled = [&cancel] { return cancel.IsCancelled(); };
    if (request.wholeComputer)
        WalkDrives(drives, walk, cancelled);
    else
        result.missingFolders = WalkFolderList(
            request.folders, request.subFolders, drives, walk,
            [&progress](const QString& missing) { progress.FolderMissing(missing); }, cancelled);
    result.outcome = ListOutcome::Stopped;
    if (cancel.IsCancelled())
        return result;
    // Tested after cancel, so that a walk stopped before its first song ends as Stopped and not as
    // NoSongs.
    if (result.count == 0) {
        result.outcome = ListOutcome::NoSongs;
        return result;
    }

    progress.SetCaption(html ? u"Sorting Results...."_s : u"Sorting Results"_s);
    progress.PumpNow();
    if (html)
        SortHtmlListEntries(result.entries, songFolders);
    else
        SortStrings(result.entries);
    // The sort is not given cancel, so a stop asked for while it runs takes effect here.
    if (stoppedBetweenPhases(cancel, progress))
        return result;

    // The entries are joined into the document (an HTML entry made its link
    // line) as the file is written; a stop meanwhile abandons the file.
    progress.SetCaption(html ? u"Preparing Results...."_s : u"Preparing Results"_s);
    if (stoppedBetweenPhases(cancel, progress))
        return result;
    const QString foldersText =
        request.wholeComputer ? ListFoldersText(QString(), true) : request.foldersText;
    const auto writeDocument = [&](QIODevice& file) {
        return html ? WriteHtmlList(file, result.count, foldersText, result.entries, songFolders,
                                    cancel, progress)
                    : WriteTextList(file, result.count, foldersText, result.entries, cancel,
                                    progress);
    };

    bool written = false;
    if (folder.isEmpty()) {
        result.error = u"No desktop folder was found."_s;
    } else {
        result.path = JoinFolder(folder, request.name + (html ? u".html"_s : u".txt"_s));
        written = WriteFileAtomically(result.path, writeDocument, &result.error);
    }
    // A stop counts only when no file was written: if it comes after the write has succeeded, the
    // outcome is still Written and path is kept.
    if (!written && cancel.IsCancelled()) {
        result.path.clear();
        return result; // Stopped
    }
    result.outcome = written ? ListOutcome::Written : ListOutcome::WriteFailed;
    return result;
}
