#pragma once

#include "search/findsongs.h"
#include "search/namematcher.h"

#include <QStringList>

#include <functional>

class IDrives;
class IMessages;
class QObject;

/** How one search attempt ended. */
enum class SearchEnd {
    NoFolders, // refused: the folder list is empty
    NoText,    // refused: the search text is empty
    Stopped,   // the user stopped it (CancelFlag)
    NoMatch,
    Found,
};

/**
 * The search itself, without windows: refuses an empty folder list or search
 * text with their messages, sets FirstTerm and SecondTerm from SearchText,
 * empties the result list and walks every element of FolderList (or, with
 * WholePCSearch "True", every drive). The caller has set SearchText, cleared
 * CancelFlag and ResultCount, and shows the outcome (Results window or the
 * no-match message).
 */
SearchEnd RunSearch(AppState& state, IMessages& messages, IDrives& drives,
                    const SearchHooks& hooks, QObject* messageParent = nullptr);

/** One walk of a search or a song list: folder ("" is the root), kept on its file system or not. */
using FolderWalk = std::function<void(const QString& folder, bool sameFileSystem)>;

/**
 * Walks each folder list element in order. An element is trimmed of blanks and
 * of one final separator; it is walked when it is a folder, or a drive root
 * (the empty text is the root; a drive stays on its file system); otherwise
 * the Folder/Drive Error message names the trimmed text and the next element
 * follows. Ends after the element during which CancelFlag was set. Returns how
 * many elements were reported missing.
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

/** "Songhound - Operation Cancelled": the folder list is empty (searches and lists). */
void ShowNoFoldersMessage(IMessages& messages, QObject* parent = nullptr);

/** The text of the Folder/Drive Error message for a folder that does not exist. */
QString FolderDriveErrorText(const QString& folder);
inline constexpr const char* kFolderDriveErrorTitle = "Folder/Drive Error";

/** "Songhound - Search": nothing matched searchText. */
void ShowNoMatchMessage(IMessages& messages, const QString& searchText, QObject* parent = nullptr);

/** "Songhound - Cancelled Search": shown when the user presses Stop, before the walk ends. */
void ShowStopMessage(IMessages& messages, QObject* parent = nullptr);
