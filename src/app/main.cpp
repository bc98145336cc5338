#include "app/appoptions.h"
#include "app/firstpaint.h"
#include "app/singleinstance.h"
#include "app/termination.h"
#include "core/appstate.h"
#include "core/coreseams.h"
#include "core/datafolder.h"
#include "core/largeblocks.h"
#include "core/settingsflags.h"
#include "search/foldercache.h"
#include "ui/backgroundtask.h"
#include "ui/frmmain.h"
#include "ui/uihub.h"
#include "ui/uiseams.h"

#include "buildinfo.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char* argv[])
{
    // --help and --version answer on a terminal: no display, no running copy asked.
    if (const std::optional<int> answered = AnswerStandardOptions(argc, argv))
        return *answered;
    PrepareLargeHeap(); // searches read the folder cache into many small blocks
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Songhound"));
    // The desktop matches the windows to the menu entry by this name (Wayland's app id).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(BuildInfo::kAppId));
    // Closing the main window leaves the program in the tray; only ShutDown ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    AppState state;
    state.DataFolder = DefaultDataFolder();
    SingleInstance instance(state.DataFolder);
    if (!instance.Claim())
        return 0; // the running program shows its window; nothing is written here

    DesktopShell shell;
    BoxMessages messages;
    DialogFolderPicker folderPicker;
    SleepPauses pauses;
    SystemBeep beep;
    StandardDesktop desktop;
    MountedDrives drives;
    Seams seams{shell, messages, folderPicker, pauses, beep, desktop, drives};
    UiHub hub(state, seams);

    frmMain main(hub);
    ExitAfterFirstPaintIfAsked(&main); // start-up benchmark only
    QObject::connect(&instance, &SingleInstance::showRequested, &main,
                     &frmMain::ShowFromSecondStart);
    bool ended = false;
    OnTerminationRequest(&main, [&main, &ended] {
        ended = true;
        main.ShutDown();
    });
    // Logging off or a shutdown of the system ends the event loop; the settings are written first.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &main, &frmMain::ShutDown);
    main.StartUp();
    // Searches and lists remember the folders they walk (Options); the file
    // is read at the first search and written when the program ends.
    SetSharedFolderCache(RemembersFolders(state.RememberFoldersOption));
    if (ended)
        return 0; // ended during start-up (the welcome question): no event loop to leave
    const int code = app.exec();
    SaveSharedFolderCache();
    if (!BackgroundTask::AllReturned(BackgroundTask::kLeaveBehindMs)) {
        // A search stuck on a share that stopped answering still holds what
        // it uses; everything is written: the program ends without unwinding.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
