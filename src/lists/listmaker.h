#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct AppState;
class CancelToken;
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
    Ignored,     // a list is being made already; nothing happened
    NameRefused, // empty or unusable name, or a file of that name kept; the dialog stays open
    NoFolders,   // no folder set
    Stopped,     // CancelFlag set during the run; nothing written
    NoSongs,     // nothing found; nothing written
    Written,     // the file was written
    WriteFailed, // the file could not be written (reported)
};

struct ListResult {
    ListOutcome outcome = ListOutcome::Ignored;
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
 * message: walks the folders (or every drive) into state.ListEntries counting
 * in state.ResultCount, sorts the entries ignoring letter case, builds the
 * document and writes it atomically into the output folder as name + ".txt"
 * or ".html", replacing a file of that name (after a Yes to the question when
 * request.askBeforeReplacing). Every refusal, missing folder,
 * empty result and failed write is reported through services.messages; a run
 * stopped by state.CancelFlag writes nothing and says nothing. The caller
 * tidies up afterwards (FinishList) unless the outcome is Ignored or
 * NameRefused.
 */
ListResult MakeList(AppState& state, const ListServices& services, const ListRequest& request);

/**
 * MakeList without the shared state (the command line, a run off the GUI
 * thread): the same checks, question and messages, but each missing folder
 * goes to services.progress.FolderMissing only, and cancel stops the run.
 * Never Ignored. details, when given, gets what the session found.
 */
ListResult MakeListFile(const ListServices& services, const ListRequest& request,
                        const CancelToken& cancel, ListSessionOutcome* details = nullptr);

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
