#include "core/appstate.h"
#include "core/coreseams.h"
#include "core/datafolder.h"
#include "ui/frmmain.h"
#include "ui/uicontext.h"
#include "ui/uiseams.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Songhound"));

    DesktopShell shell;
    BoxMessages messages;
    DialogFolderPicker folderPicker;
    SleepPauses pauses;
    SystemBeep beep;
    StandardDesktop desktop;
    MountedDrives drives;
    Seams seams{shell, messages, folderPicker, pauses, beep, desktop, drives};

    AppState state;
    state.DataFolder = DefaultDataFolder();
    UiContext context(state, seams);

    frmMain main(context);
    context.main = &main;
    main.show();
    return app.exec();
}
