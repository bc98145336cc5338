#include "search/searchdriver.h"

#include "core/appstate.h"
#include "core/seams.h"
#include "core/utilities.h"

using namespace Qt::StringLiterals;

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

QString FolderDriveErrorText(const QString& folder)
{
    return folder + u"  does not appear to exist\r\n\r\nPossible causes...\r\n"
                    u"You may have typed the Path incorrectly, or\r\n"
                    u"The CD, Jazz or other removable device may be missing (if that is the drive letter)"
                    u"\r\n\r\nPlease correct this next time you run Songhound."_s;
}

void ShowNoMatchMessage(IMessages& messages, const QString& searchText, QObject* parent)
{
    messages.ShowMessage(u"Songhound - Search"_s,
                         u"Sorry - There was no matches to "_s + searchText
                             + u"\r\n\r\nPlease try again with different text."_s,
                         MsgIcon::None, MsgButtons::Ok, parent);
}

void ShowStopMessage(IMessages& messages, QObject* parent)
{
    messages.ShowMessage(u"Songhound - Cancelled Search"_s,
                         u"You stopped the search before it was finished\r\n"_s, MsgIcon::None,
                         MsgButtons::Ok, parent);
}

int WalkFolderElements(const QStringList& elements, AppState& state, IMessages& messages,
                       IDrives& drives, const FolderWalk& walk, QObject* messageParent)
{
    int missing = 0;
    for (const QString& element : elements) {
        QString CurrentFolder = element;
        if (FolderExists(CurrentFolder)) {
            walk(CurrentFolder, false);
        } else if (DriveExists(CurrentFolder, drives)) {
            walk(CurrentFolder, true);
        } else {
            ++missing;
            messages.ShowMessage(QString::fromLatin1(kFolderDriveErrorTitle),
                                 FolderDriveErrorText(CurrentFolder), MsgIcon::Warning,
                                 MsgButtons::Ok, messageParent);
        }
        if (state.CancelFlag)
            break;
    }
    return missing;
}

void WalkWholeComputer(AppState& state, IDrives& drives, const FolderWalk& walk)
{
    for (const QString& root : drives.Drives()) {
        if (isSkippedDrive(root))
            continue;
        walk(driveFolder(root), true);
        if (state.CancelFlag)
            return;
    }
}

void SearchFolderElements(const QStringList& elements, AppState& state, IMessages& messages,
                          IDrives& drives, const SearchHooks& hooks, QObject* messageParent)
{
    WalkFolderElements(
        elements, state, messages, drives,
        [&](const QString& folder, bool sameFileSystem) {
            FindSongs(folder, state, hooks, sameFileSystem);
        },
        messageParent);
}

void SearchWholeComputer(AppState& state, IDrives& drives, const SearchHooks& hooks)
{
    WalkWholeComputer(state, drives, [&](const QString& folder, bool sameFileSystem) {
        FindSongs(folder, state, hooks, sameFileSystem);
    });
}

void ShowNoFoldersMessage(IMessages& messages, QObject* parent)
{
    messages.ShowMessage(u"Songhound - Operation Cancelled"_s,
                         u"You have not entered a Folder path to search.\r\n"
                         u"This search has been Cancelled !"_s,
                         MsgIcon::Information, MsgButtons::Ok, parent);
}

SearchEnd RunSearch(AppState& state, IMessages& messages, IDrives& drives,
                    const SearchHooks& hooks, QObject* messageParent)
{
    if (state.FolderList.isEmpty()) {
        ShowNoFoldersMessage(messages, messageParent);
        return SearchEnd::NoFolders;
    }
    if (state.SearchText.isEmpty()) {
        messages.ShowMessage(u"Songhound - Operation Cancelled"_s,
                             u"No text was entered\r\nPlease enter text to search for."_s,
                             MsgIcon::Information, MsgButtons::Ok, messageParent);
        return SearchEnd::NoText;
    }
    const SearchTerms terms = SplitSearchTerms(state.SearchText);
    state.FirstTerm = terms.FirstTerm;
    state.SecondTerm = terms.SecondTerm;
    state.ResultPaths.clear();
    state.ResultCount = 0;

    if (state.WholePCSearch != u"True")
        SearchFolderElements(SplitList(state.FolderList, u'*'), state, messages, drives, hooks,
                             messageParent);
    else
        SearchWholeComputer(state, drives, hooks);

    if (state.CancelFlag)
        return SearchEnd::Stopped;
    return state.ResultCount > 0 ? SearchEnd::Found : SearchEnd::NoMatch;
}
