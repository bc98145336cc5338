#include "lists/listmaker.h"

#include "core/appstate.h"
#include "core/settingsflags.h"
#include "core/savefile.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "lists/listdocuments.h"
#include "lists/listprogress.h"
#include "lists/listwalkers.h"
#include "search/folderwalker.h"
#include "search/searchdriver.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
const QString kListTitle = u"Songhound - List"_s;

/** Marks a run as going on for as long as it lives. */
class RunningMark {
public:
    explicit RunningMark(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningMark() { m_flag = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& m_flag;
};

/** The stop test between phases: pending events run, then CancelFlag decides. */
bool stoppedBetweenPhases(const AppState& state, ListProgress& progress)
{
    progress.PumpNow();
    return state.CancelFlag;
}

} // namespace

ListRequest ListRequestFromSettings(const AppState& state, ListKind kind, const QString& name)
{
    ListRequest request;
    request.kind = kind;
    request.name = name;
    if (!state.FolderList.isEmpty())
        request.folders = SplitList(state.FolderList, u'*');
    request.foldersText = ListFoldersText(state.FolderList, false);
    request.wholeComputer = WalksWholeComputer(state.WholePCSearch);
    request.subFolders = WalksSubFolders(state.IncludeSubFolders);
    request.askBeforeReplacing = true;
    return request;
}

ListResult MakeList(AppState& state, const ListServices& services, const ListRequest& request)
{
    ListResult result;
    IMessages& messages = services.messages;
    ListProgress& progress = services.progress;
    QObject* const owner = request.messageParent;
    const bool html = request.kind == ListKind::Html;
    const QString extension = html ? u".html"_s : u".txt"_s;

    // A second list started while one runs is ignored.
    if (state.ListRunning)
        return result;

    result.outcome = ListOutcome::NameRefused;
    if (request.name.isEmpty()) {
        messages.ShowMessage(u"Name required"_s, u"Please enter a file name"_s, MsgIcon::None,
                             MsgButtons::Ok, owner);
        return result;
    }
    if (const QString problem = ListNameProblem(request.name, extension); !problem.isEmpty()) {
        messages.ShowMessage(kListTitle,
                             u"The list name '"_s + request.name + u"' cannot be used."_s + kCrLf
                                 + problem,
                             MsgIcon::Warning, MsgButtons::Ok, owner);
        return result;
    }
    const QString folder = request.outFolder.isEmpty() ? services.desktop.DesktopFolder()
                                                       : request.outFolder;
    const QString fileName = request.name + extension;
    // A file the user keeps is never replaced without a question.
    if (request.askBeforeReplacing && !folder.isEmpty()
        && QFileInfo::exists(JoinFolder(folder, fileName))) {
        const MsgAnswer answer = messages.ShowMessage(
            kListTitle,
            u"The file '"_s + fileName + u"' is already on your desktop."_s + kCrLf
                + u"Do you want to replace it?"_s,
            MsgIcon::Question, MsgButtons::YesNo, owner);
        if (answer != MsgAnswer::Yes)
            return result;
    }

    const RunningMark running(state.ListRunning);
    progress.Starting();
    state.CancelFlag = false;
    state.ResultCount = 0;

    if (request.folders.isEmpty()) {
        ShowNoFoldersMessage(messages, owner);
        result.outcome = ListOutcome::NoFolders;
        return result;
    }

    progress.Begin(u"Searching...."_s);
    state.ListEntries.clear();

    // The folders (or every drive) are walked by the search's rules.
    HtmlListFolders songFolders;
    const FolderWalk walk = [&](const QString& folder, bool sameFileSystem) {
        const WalkOptions options{request.subFolders, sameFileSystem};
        if (html)
            WalkHtmlList(folder, options, state, progress, songFolders);
        else
            WalkTextList(folder, options, state, progress);
    };
    if (request.wholeComputer)
        WalkWholeComputer(state, services.drives, walk);
    else
        result.missingFolders =
            WalkFolderElements(request.folders, state, messages, services.drives, walk, owner);
    result.outcome = ListOutcome::Stopped;
    if (state.CancelFlag) {
        progress.End();
        return result;
    }

    if (state.ResultCount == 0) {
        messages.ShowMessage(kListTitle, u"Sorry - There was no songs found in the folders specified"_s,
                             MsgIcon::None, MsgButtons::Ok, owner);
        progress.End();
        result.outcome = ListOutcome::NoSongs;
        return result;
    }

    progress.SetCaption(html ? u"Sorting Results...."_s : u"Sorting Results"_s);
    progress.PumpNow();
    if (html)
        SortHtmlListEntries(state.ListEntries, songFolders);
    else
        SortStrings(state.ListEntries);
    if (stoppedBetweenPhases(state, progress)) {
        progress.End();
        return result;
    }

    // The entries are joined into the document (an HTML entry made its link
    // line) as the file is written; a stop meanwhile abandons the file.
    progress.SetCaption(html ? u"Preparing Results...."_s : u"Preparing Results"_s);
    if (stoppedBetweenPhases(state, progress)) {
        progress.End();
        return result;
    }
    const QString foldersText =
        request.wholeComputer ? ListFoldersText(QString(), true) : request.foldersText;
    const auto writeDocument = [&](QIODevice& file) {
        return html ? WriteHtmlList(file, state.ResultCount, foldersText, state.ListEntries,
                                    songFolders, state.CancelFlag, progress)
                    : WriteTextList(file, state.ResultCount, foldersText, state.ListEntries,
                                    state.CancelFlag, progress);
    };

    QString error;
    bool written = false;
    if (folder.isEmpty()) {
        error = u"No desktop folder was found."_s;
    } else {
        result.path = JoinFolder(folder, fileName);
        written = WriteFileAtomically(result.path, writeDocument, &error);
    }
    progress.End();
    if (!written && state.CancelFlag) {
        result.path.clear();
        return result; // Stopped
    }
    if (!written) {
        messages.ShowMessage(kListTitle,
                             u"The file '"_s + fileName + u"' could not be written to "_s
                                 + (folder.isEmpty() ? u"your desktop"_s : folder) + u"."_s + kCrLf
                                 + error,
                             MsgIcon::Critical, MsgButtons::Ok, owner);
        result.outcome = ListOutcome::WriteFailed;
        return result;
    }
    if (request.announce) {
        messages.ShowMessage(kListTitle,
                             u"The file '"_s + fileName
                                 + u"' has been created and placed on your desktop"_s,
                             MsgIcon::None, MsgButtons::Ok, owner);
    }
    result.outcome = ListOutcome::Written;
    return result;
}
