/*
 * Carries one list run from the user's settings to the closing message. The name is checked first,
 * then the session does the walking and writing, and its outcome is turned into a message and a
 * short result. The three steps share no state beyond what is passed along: the request, the
 * folder chosen by the check, and the session's outcome. They must run in that order, since the
 * session and the report both use the folder that the check fills in.
 */
#include "lists/listmaker.h"

#include "core/appstate.h"
#include "core/settingsflags.h"
#include "core/savefile.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "lists/listdocuments.h"
#include "lists/listprogress.h"
#include "lists/listsession.h"
#include "search/folderwalker.h"
#include "search/searchdriver.h"

#include <QFileInfo>


using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
const QString kListTitle = u"Songhound - List"_s;

} // namespace

ListRequest ListRequestFromSettings(const AppState& state, ListKind kind, const QString& name)
{
    ListRequest request;
    request.kind = kind;
    request.name = name;
    // An empty FolderList is not split, so folders stays empty, which is how a request says that
    // no folder is set.
    if (!state.FolderList.isEmpty())
        request.folders = SplitList(state.FolderList, u'*');
    // Built from the folders even for a whole-computer run, where this text is ignored.
    request.foldersText = ListFoldersText(state.FolderList, false);
    request.wholeComputer = WalksWholeComputer(state.WholePCSearch);
    request.subFolders = WalksSubFolders(state.IncludeSubFolders);
    request.askBeforeReplacing = true;
    return request;
}

bool CheckListName(IMessages& messages, IDesktop& desktop, const ListRequest& request,
                   QString& folder)
{
    QObject* const owner = request.messageParent;
    const QString extension = request.kind == ListKind::Html ? u".html"_s : u".txt"_s;
    // Tested before ListNameProblem, which finds nothing wrong with an empty name.
    if (request.name.isEmpty()) {
        messages.ShowMessage(u"Name required"_s, u"Please enter a file name"_s, MsgIcon::None,
                             MsgButtons::Ok, owner);
        return false;
    }
    if (const QString problem = ListNameProblem(request.name, extension); !problem.isEmpty()) {
        messages.ShowMessage(kListTitle,
                             u"The list name '"_s + request.name + u"' cannot be used."_s + kCrLf
                                 + problem,
                             MsgIcon::Warning, MsgButtons::Ok, owner);
        return false;
    }
    // Set only once the name is usable; an early refusal leaves the caller's text untouched. It
    // may still be empty if the desktop folder is not known, and the check passes all the same,
    // without the question about replacing.
    folder = request.outFolder.isEmpty() ? desktop.DesktopFolder() : request.outFolder;
    const QString fileName = request.name + extension;
    // A file the user keeps is never replaced without a question.
    if (request.askBeforeReplacing && !folder.isEmpty()
        && QFileInfo::exists(JoinFolder(folder, fileName))) {
        const MsgAnswer answer = messages.ShowMessage(
            kListTitle,
            u"The file '"_s + fileName + u"' is already on your desktop."_s + kCrLf
                + u"Do you want to replace it?"_s,
            MsgIcon::Question, MsgButtons::YesNo, owner);
        // Anything but a clear Yes keeps the existing file.
        if (answer != MsgAnswer::Yes)
            return false;
    }
    return true;
}

ListResult ReportListOutcome(IMessages& messages, ListProgress& progress,
                             const ListRequest& request, const QString& folder,
                             const ListSessionOutcome& outcome)
{
    ListResult result;
    QObject* const owner = request.messageParent;
    const QString fileName =
        request.name + (request.kind == ListKind::Html ? u".html"_s : u".txt"_s);
    // Copied before the switch, so every early return below already carries the outcome, the path
    // and the count of missing folders.
    result.outcome = outcome.outcome;
    result.path = outcome.path;
    result.missingFolders = static_cast<int>(outcome.missingFolders.size());

    switch (outcome.outcome) {
    case ListOutcome::NoFolders:
        ShowNoFoldersMessage(messages, owner);
        return result;
    case ListOutcome::NoSongs:
        messages.ShowMessage(kListTitle, u"Sorry - There was no songs found in the folders specified"_s,
                             MsgIcon::None, MsgButtons::Ok, owner);
        progress.End();
        return result;
    // The progress ends before the message here, so it is already closed while the box waits for
    // an answer; with NoSongs the message comes first.
    case ListOutcome::WriteFailed:
        progress.End();
        messages.ShowMessage(kListTitle,
                             u"The file '"_s + fileName + u"' could not be written to "_s
                                 + (folder.isEmpty() ? u"your desktop"_s : folder) + u"."_s + kCrLf
                                 + outcome.error,
                             MsgIcon::Critical, MsgButtons::Ok, owner);
        return result;
    case ListOutcome::Written:
        progress.End();
        break;
    // A stopped run closes the progress and shows no message, as the user asked for the stop.
    default: // Stopped
        progress.End();
        return result;
    }
    // Silences only the success message; failures and empty results are reported whatever announce
    // says.
    if (request.announce) {
        messages.ShowMessage(kListTitle,
                             u"The file '"_s + fileName
                                 + u"' has been created and placed on your desktop"_s,
                             MsgIcon::None, MsgButtons::Ok, owner);
    }
    result.outcome = ListOutcome::Written;
    return result;
}

ListResult MakeListFile(const ListServices& services, const ListRequest& request,
                        const CancelFlag& cancel, ListSessionOutcome* details)
{
    QString folder;
    // Returns before Starting, so a refused name never opens the progress, and details is left as
    // the caller passed it.
    if (!CheckListName(services.messages, services.desktop, request, folder))
        return ListResult{ListOutcome::NameRefused, {}, 0};
    services.progress.Starting();
    // Blocks this thread until the session ends; the same folder then goes to the report, so that
    // a failure message names the place really used.
    ListSessionOutcome outcome =
        RunListSession(request, folder, services.drives, services.progress, cancel);
    const ListResult result =
        ReportListOutcome(services.messages, services.progress, request, folder, outcome);
    // Moved out only after the report, which still reads the outcome; result holds its own copy of
    // the path.
    if (details)
        *details = std::move(outcome);
    return result;
}
