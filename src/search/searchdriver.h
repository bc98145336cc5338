#pragma once

#include "search/findsongs.h"
#include "search/namematcher.h"
#include "search/searchsession.h"

#include <QStringList>

struct AppState;
class IDrives;
class IMessages;
class QObject;

/**
 * The first half of a search of the main window, on the GUI thread: refuses
 * an empty folder list or search text with their messages (returns false,
 * *refused says which), else sets FirstTerm and SecondTerm, empties the
 * result list and fills request from the settings.
 */
bool PrepareSearch(AppState& state, IMessages& messages, QObject* messageParent,
                   SearchRequest& request, SearchEnd& refused);

/** The second half, after RunSearchSession: its matches into the state, and how it ended. */
SearchEnd TakeSearchOutcome(AppState& state, SearchOutcome&& outcome, bool stopped);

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

/**
 * A walk's observer (Base: SearchObserver or ListProgress) that shows each
 * missing folder as the walk meets it, with the Folder/Drive Error message
 * (on the thread the walk runs on: the command line, tests).
 */
template <class Base>
class MissingFolderReporter : public Base {
public:
    explicit MissingFolderReporter(IMessages& messages, QObject* parent = nullptr)
        : m_messages(messages), m_parent(parent)
    {
    }
    void FolderMissing(const QString& folder) override
    {
        ShowFolderDriveError(m_messages, folder, m_parent);
    }

private:
    IMessages& m_messages;
    QObject* m_parent;
};
