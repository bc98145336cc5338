#include "search/searchsession.h"

#include "core/canceltoken.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "search/namematcher.h"

namespace {

bool isSkippedDrive(const QString& root)
{
#ifdef Q_OS_WIN
    return root.startsWith(u"A:", Qt::CaseInsensitive); // the floppy drive
#else
    Q_UNUSED(root);
    return false;
#endif
}

/** A drive root as the walk takes it: "/" becomes "" (the root), "C:/" becomes "C:". */
QString driveFolder(const QString& root)
{
    return StripTrailingBackslash(root);
}

} // namespace

QStringList WalkFolderList(const QStringList& elements, IDrives& drives, const FolderWalk& walk,
                           const std::function<void(const QString&)>& missing,
                           const std::function<bool()>& cancelled)
{
    QStringList missed;
    for (const QString& element : elements) {
        QString CurrentFolder = element;
        if (FolderExists(CurrentFolder)) {
            walk(CurrentFolder, false);
        } else if (DriveExists(CurrentFolder, drives)) {
            walk(CurrentFolder, true);
        } else {
            missed.append(CurrentFolder);
            missing(CurrentFolder);
        }
        if (cancelled())
            break;
    }
    return missed;
}

void WalkDrives(IDrives& drives, const FolderWalk& walk, const std::function<bool()>& cancelled)
{
    for (const QString& root : drives.Drives()) {
        if (isSkippedDrive(root))
            continue;
        walk(driveFolder(root), true);
        if (cancelled())
            return;
    }
}

SearchOutcome RunSearchSession(const SearchRequest& request, IDrives& drives,
                               SearchObserver& observer, const CancelToken& cancel)
{
    SearchOutcome outcome;
    if (request.folders.isEmpty()) {
        outcome.end = SearchEnd::NoFolders;
        return outcome;
    }
    if (request.text.isEmpty()) {
        outcome.end = SearchEnd::NoText;
        return outcome;
    }
    const SearchTerms terms = SplitSearchTerms(request.text);
    const FolderWalk walk = [&](const QString& folder, bool sameFileSystem) {
        FindSongsInto(folder, terms, request.subFolders, sameFileSystem, observer, cancel,
                      SongMatches{outcome.paths, outcome.count});
    };
    const auto cancelled = [&cancel] { return cancel.IsCancelled(); };
    if (request.wholeComputer)
        WalkDrives(drives, walk, cancelled);
    else
        outcome.missingFolders = WalkFolderList(
            request.folders, drives, walk,
            [&observer](const QString& folder) { observer.FolderMissing(folder); }, cancelled);

    if (cancel.IsCancelled())
        outcome.end = SearchEnd::Stopped;
    else
        outcome.end = outcome.count > 0 ? SearchEnd::Found : SearchEnd::NoMatch;
    return outcome;
}
