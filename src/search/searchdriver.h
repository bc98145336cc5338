#pragma once

#include "search/findsongs.h"
#include "search/namematcher.h"
#include "search/searchsession.h"

#include <QStringList>

class IDrives;
class IMessages;
class QObject;

/**
 * The search itself, without windows: refuses an empty folder list or search
 * text with their messages, sets FirstTerm and SecondTerm from SearchText,
 * empties the result list and walks every element of FolderList (or, with
 * WholePCSearch "True", every drive): RunSearchSession with the shared
 * state, each missing element shown as the Folder/Drive Error message when
 * met. The caller has set SearchText, cleared CancelFlag and ResultCount, and
 * shows the outcome (Results window or the no-match message).
 */
SearchEnd RunSearch(AppState& state, IMessages& messages, IDrives& drives,
                    const SearchHooks& hooks, QObject* messageParent = nullptr);

/**
 * The first half of RunSearch, on the GUI thread: refuses an empty folder list
 * or search text with their messages (returns false, *refused says which),
 * else sets FirstTerm and SecondTerm, empties the result list and fills
 * request from the settings.
 */
bool PrepareSearch(AppState& state, IMessages& messages, QObject* messageParent,
                   SearchRequest& request, SearchEnd& refused);

/** The second half: the session's matches into the state, and how the search ended. */
SearchEnd TakeSearchOutcome(AppState& state, SearchOutcome&& outcome, bool stopped);

/**
 * Walks each folder list element in order. An element is trimmed of blanks and
 * of one final separator; it is walked when it is a folder, or a drive root
 * (the empty text is the root; a drive stays on its file system); otherwise
 * the Folder/Drive Error message names the trimmed text and the next element
 * follows. Ends after the element during which CancelFlag was set. Returns how
 * many elements were reported missing. (WalkFolderList with the message.)
 */
int WalkFolderElements(const QStringList& elements, AppState& state, IMessages& messages,
                       IDrives& drives, const FolderWalk& walk, QObject* messageParent = nullptr);

/**
 * Walks every drive (mounted real file system; on Windows not A:), each
 * without crossing into other mounts. Ends after the drive during which
 * CancelFlag was set.
 */
void WalkWholeComputer(AppState& state, IDrives& drives, const FolderWalk& walk);

/** WalkFolderElements with FindSongs. */
void SearchFolderElements(const QStringList& elements, AppState& state, IMessages& messages,
                          IDrives& drives, const SearchHooks& hooks,
                          QObject* messageParent = nullptr);

/** WalkWholeComputer with FindSongs. */
void SearchWholeComputer(AppState& state, IDrives& drives, const SearchHooks& hooks);

/** "Songhound - Operation Cancelled": the search text is empty. */
void ShowNoTextMessage(IMessages& messages, QObject* parent = nullptr);

/** The Folder/Drive Error message for an element that is neither a folder nor a drive. */
void ShowFolderDriveError(IMessages& messages, const QString& folder, QObject* parent = nullptr);

/** "Songhound - Operation Cancelled": the folder list is empty (searches and lists). */
void ShowNoFoldersMessage(IMessages& messages, QObject* parent = nullptr);

/** The text of the Folder/Drive Error message for a folder that does not exist. */
QString FolderDriveErrorText(const QString& folder);
inline constexpr const char* kFolderDriveErrorTitle = "Folder/Drive Error";

/** "Songhound - Search": nothing matched searchText. */
void ShowNoMatchMessage(IMessages& messages, const QString& searchText, QObject* parent = nullptr);

/** "Songhound - Cancelled Search": shown when the user presses Stop, before the walk ends. */
void ShowStopMessage(IMessages& messages, QObject* parent = nullptr);
