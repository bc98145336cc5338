#pragma once

// A search as the main window makes it, on the caller's thread: the request
// made from the shared state (PrepareSearch), the session with each missing
// folder shown as it is met, the matches taken back into the state.

#include "core/appstate.h"
#include "core/cancelflag.h"
#include "search/searchdriver.h"

/** An observer that shows each missing folder with the Folder/Drive Error message. */
using ShowingObserver = MissingFolderReporter<SearchObserver>;

/** The search of state.SearchText in state.FolderList; observer shows the missing folders. */
inline SearchEnd WindowSearch(AppState& state, IMessages& messages, IDrives& drives,
                              SearchObserver& observer, const CancelFlag& cancel)
{
    SearchRequest request;
    SearchEnd refused = SearchEnd::NoMatch;
    if (!PrepareSearch(state, messages, nullptr, request, refused))
        return refused;
    return TakeSearchOutcome(state, RunSearchSession(request, drives, observer, cancel),
                             cancel.IsCancelled());
}

inline SearchEnd WindowSearch(AppState& state, IMessages& messages, IDrives& drives)
{
    ShowingObserver observer(messages);
    const CancelFlag cancel;
    return WindowSearch(state, messages, drives, observer, cancel);
}
