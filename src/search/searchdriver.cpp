/*
 * Handles what surrounds a search: it turns the application state into a request before the walk,
 * takes the outcome back afterwards and words the messages for the user. PrepareSearch has to
 * return true before its request is fit for RunSearchSession, and TakeSearchOutcome then fills the
 * same AppState that PrepareSearch emptied. The messages go through the IMessages passed in, and
 * nothing is kept here between calls.
 */
#include "search/searchdriver.h"

#include "core/appstate.h"
#include "core/seams.h"
#include "core/settingsflags.h"
#include "core/utilities.h"

using namespace Qt::StringLiterals;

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

// MissingFolderReporter calls this straight from the walk's thread, while
// TaskRun::AskFolderMissing queues it to the application object's thread and waits.
void ShowFolderDriveError(IMessages& messages, const QString& folder, QObject* parent)
{
    messages.ShowMessage(QString::fromLatin1(kFolderDriveErrorTitle), FolderDriveErrorText(folder),
                         MsgIcon::Warning, MsgButtons::Ok, parent);
}

void ShowNoFoldersMessage(IMessages& messages, QObject* parent)
{
    messages.ShowMessage(u"Songhound - Operation Cancelled"_s,
                         u"You have not entered a Folder path to search.\r\n"
                         u"This search has been Cancelled !"_s,
                         MsgIcon::Information, MsgButtons::Ok, parent);
}

bool PrepareSearch(AppState& state, IMessages& messages, QObject* messageParent,
                   SearchRequest& request, SearchEnd& refused)
{
    // Both refusals come before any write to state, so a refused search leaves the earlier results
    // and terms in place. With both inputs empty, only the folder message appears.
    if (state.FolderList.isEmpty()) {
        ShowNoFoldersMessage(messages, messageParent);
        refused = SearchEnd::NoFolders;
        return false;
    }
    if (state.SearchText.isEmpty()) {
        ShowNoTextMessage(messages, messageParent);
        refused = SearchEnd::NoText;
        return false;
    }
    const SearchTerms terms = SplitSearchTerms(state.SearchText);
    state.FirstTerm = terms.FirstTerm;
    state.SecondTerm = terms.SecondTerm;
    state.ResultPaths.clear();
    state.ResultCount = 0;
    // The whole text goes along, not the two terms, because RunSearchSession splits it again
    // itself.
    request.text = state.SearchText;
    request.folders = SplitList(state.FolderList, u'*');
    request.subFolders = WalksSubFolders(state.IncludeSubFolders);
    request.wholeComputer = WalksWholeComputer(state.WholePCSearch);
    request.foldAccents = OptionNotOff(state.FoldAccentsOption);
    request.folderNames = OptionOn(state.MatchFoldersOption);
    return true;
}

SearchEnd TakeSearchOutcome(AppState& state, SearchOutcome&& outcome, bool stopped)
{
    state.ResultPaths = std::move(outcome.paths);
    state.ResultCount = outcome.count;
    // A stop outranks the count, yet the matches stay: 12 found before a stop gives Stopped with
    // ResultCount 12.
    if (stopped || outcome.end == SearchEnd::Stopped)
        return SearchEnd::Stopped;
    // The count decides, not the paths, which stay empty when onMatch streamed them.
    return state.ResultCount > 0 ? SearchEnd::Found : SearchEnd::NoMatch;
}

void ShowNoTextMessage(IMessages& messages, QObject* parent)
{
    messages.ShowMessage(u"Songhound - Operation Cancelled"_s,
                         u"No text was entered\r\nPlease enter text to search for."_s,
                         MsgIcon::Information, MsgButtons::Ok, parent);
}
