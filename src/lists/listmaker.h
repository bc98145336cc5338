#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct AppState;
class CancelFlag;
class FolderCache;
struct ListSessionOutcome;
class IDesktop;
class IDrives;
class IMessages;
class ListProgress;
class QObject;

enum class ListKind { Text, Html };

/** What one list run is asked to do. */
struct ListRequest {
    ListKind kind = ListKind::Text;
    /** The list name, without extension (the dialog's txtFileName). */
    QString name;
    /** The folders to walk, in order; empty when no folder is set. */
    QStringList folders;
    /** How the list names the folders walked (ignored for a whole-computer run). */
    QString foldersText;
    /** Walk every drive instead of the folders (the folders must still not be empty). */
    bool wholeComputer = false;
    bool subFolders = true;
    /** Where the list file goes; empty: the desktop folder. */
    QString outFolder;
    /** Show the final "has been created" message. */
    bool announce = true;
    /** Ask (Yes/No) before replacing a file of the list's name; No writes nothing. */
    bool askBeforeReplacing = false;
    /** Owner of the message boxes. */
    QObject* messageParent = nullptr;
    /** The folder cache the walks use; null: the program's shared one, when it is on. */
    std::shared_ptr<FolderCache> cache;
    /** Walk live, without any folder cache. */
    bool noCache = false;
};

/**
 * The request the Make List dialog makes from the settings (FolderList,
 * WholePCSearch, IncludeSubFolders); it asks before replacing a file.
 */
ListRequest ListRequestFromSettings(const AppState& state, ListKind kind, const QString& name);

enum class ListOutcome {
    NameRefused, // empty or unusable name, or a file of that name kept; the dialog stays open
    NoFolders,   // no folder set
    Stopped,     // stopped during the run; nothing written
    NoSongs,     // nothing found; nothing written
    Written,     // the file was written
    WriteFailed, // the file could not be written (reported)
};

struct ListResult {
    ListOutcome outcome = ListOutcome::NameRefused;
    /** The file written, or the one that could not be written. */
    QString path;
    /** How many listed folders were neither a folder nor a drive (each reported). */
    int missingFolders = 0;
};

/** The seams a list run talks through. */
struct ListServices {
    IMessages& messages;
    IDrives& drives;
    IDesktop& desktop;
    ListProgress& progress;
};

/**
 * Makes one text or HTML list, from the check of the name to the final
 * message, on the thread it is called on (the command line, tests):
 * CheckListName, then services.progress.Starting, RunListSession and
 * ReportListOutcome. Every refusal, empty result and failed write is
 * reported through services.messages; each missing folder goes to
 * services.progress.FolderMissing. A run stopped by cancel writes nothing and
 * says nothing. details, when given, gets what the session found. (The Make
 * List dialog runs the same three steps, the session on a thread of its own.)
 */
ListResult MakeListFile(const ListServices& services, const ListRequest& request,
                        const CancelFlag& cancel, ListSessionOutcome* details = nullptr);

/**
 * The first part of MakeListFile, before anything is walked: refuses an empty
 * or unusable name, and (with request.askBeforeReplacing) a file of the
 * list's name the user keeps, each with its message (false: NameRefused).
 * Otherwise folder is where the list goes.
 */
bool CheckListName(IMessages& messages, IDesktop& desktop, const ListRequest& request,
                   QString& folder);

/**
 * The last part of MakeListFile, once the session has ended: closes the
 * progress (progress.End) and shows the outcome's message.
 */
ListResult ReportListOutcome(IMessages& messages, ListProgress& progress,
                             const ListRequest& request, const QString& folder,
                             const ListSessionOutcome& outcome);
