#include "lists/listmaker.h"

#include "core/appstate.h"
#include "core/savefile.h"
#include "core/seams.h"
#include "core/utilities.h"
#include "lists/listdocuments.h"
#include "lists/listprogress.h"
#include "lists/listwalkers.h"
#include "search/folderwalker.h"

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

QString folderErrorText(const QString& folder)
{
    return folder + u"  does not appear to exist"_s + kCrLf + kCrLf + u"Possible causes..."_s + kCrLf
           + u"You may have typed the Path incorrectly, or"_s + kCrLf
           + u"The CD, Jazz or other removable device may be missing (if that is the drive letter)"_s
           + kCrLf + kCrLf + u"Please correct this next time you run Songhound."_s;
}

/** Runs one of the two walkers over folder. */
bool walk(ListKind kind, const QString& folder, const WalkOptions& options, AppState& state,
          ListProgress& progress)
{
    return kind == ListKind::Html ? WalkHtmlList(folder, options, state, progress)
                                  : WalkTextList(folder, options, state, progress);
}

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
    request.wholeComputer = state.WholePCSearch == u"True"_s;
    request.subFolders = state.IncludeSubFolders == u"Yes"_s;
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

    const RunningMark running(state.ListRunning);
    progress.Starting();
    state.CancelFlag = false;
    state.ResultCount = 0;

    if (request.folders.isEmpty()) {
        messages.ShowMessage(u"Songhound - Operation Cancelled"_s,
                             u"You have not entered a Folder path to search."_s + kCrLf
                                 + u"This search has been "_s + u"Cancelled !"_s,
                             MsgIcon::Information, MsgButtons::Ok, owner);
        result.outcome = ListOutcome::NoFolders;
        return result;
    }

    progress.Begin(u"Searching...."_s);
    state.ListEntries.clear();

    result.outcome = ListOutcome::Stopped;
    if (!request.wholeComputer) {
        const WalkOptions options{request.subFolders, false};
        for (QString folder : request.folders) {
            if (FolderExists(folder) || DriveExists(folder, services.drives)) {
                walk(request.kind, folder, options, state, progress);
            } else {
                ++result.missingFolders;
                messages.ShowMessage(u"Folder/Drive Error"_s, folderErrorText(folder),
                                     MsgIcon::Warning, MsgButtons::Ok, owner);
            }
            if (state.CancelFlag) {
                progress.End();
                return result;
            }
        }
    } else {
        // Every mounted volume, each without crossing into the volumes mounted inside it.
        const WalkOptions options{request.subFolders, true};
        for (const QString& root : services.drives.Drives()) {
            const QString drive = StripTrailingBackslash(root);
            if (drive.compare(u"A:"_s, Qt::CaseInsensitive) != 0)
                walk(request.kind, drive, options, state, progress);
            if (state.CancelFlag) {
                progress.End();
                return result;
            }
        }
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
        SortHtmlListEntries(state.ListEntries);
    else
        SortStrings(state.ListEntries);
    if (stoppedBetweenPhases(state, progress)) {
        progress.End();
        return result;
    }

    progress.SetCaption(html ? u"Preparing Results...."_s : u"Preparing Results"_s);
    if (html)
        ExtractSongNames(state.ListEntries, state.CancelFlag, progress);
    if (stoppedBetweenPhases(state, progress)) {
        progress.End();
        return result;
    }
    const QString foldersText =
        request.wholeComputer ? ListFoldersText(QString(), true) : request.foldersText;
    // The entries are joined into the document as the file is written.
    const auto writeDocument = [&](QIODevice& file) {
        return html ? WriteHtmlList(file, state.ResultCount, foldersText, state.ListEntries)
                    : WriteTextList(file, state.ResultCount, foldersText, state.ListEntries);
    };

    const QString folder = request.outFolder.isEmpty() ? services.desktop.DesktopFolder()
                                                       : request.outFolder;
    const QString fileName = request.name + extension;
    QString error;
    bool written = false;
    if (folder.isEmpty()) {
        error = u"No desktop folder was found."_s;
    } else {
        result.path = JoinFolder(folder, fileName);
        written = WriteFileAtomically(result.path, writeDocument, &error);
    }
    progress.End();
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
