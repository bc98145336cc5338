#pragma once

// One run of the program for a GUI test: its own data folder, fake seams and
// main window.

#include "core/appstate.h"
#include "core/inifile.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "ui/backgroundtask.h"
#include "ui/frmbrowse.h"
#include "ui/frmcustom.h"
#include "ui/frmfavorites.h"
#include "ui/frmfolders.h"
#include "ui/frmhelp.h"
#include "ui/frmlist.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmresults.h"
#include "ui/resultslist.h"
#include "ui/frmschemes.h"
#include "ui/frmtag.h"
#include "ui/frmwait.h"
#include "ui/uihub.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

/** One run of the program: its own data folder, fake seams and main window. */
struct Run {
    explicit Run(const QString& dataFolder) { state.DataFolder = dataFolder; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    /** The windows of this run that are still open go with it (the main window last). */
    ~Run()
    {
        const QList<QPointer<QWidget>> windows = {
            context.results.data(), context.favorites.data(), context.browse.data(),
            context.tag.data(),     context.wait.data(),      context.folders.data(),
            context.list.data(),    context.schemes.data(),   context.custom.data(),
            context.options.data(), context.help.data()};
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }

    frmMain& start(bool trayAvailable = true)
    {
        main = std::make_unique<frmMain>(context);
        main->SetTrayAvailable(trayAvailable);
        main->SetProcessEnd([this] { ++processEnds; });
        main->SetProgressInterval(0);
        main->StartUp();
        return *main;
    }
    QString ini(const QString& section, const QString& key) const
    {
        return ReadIniValue(state.SettingsFile(), section, key);
    }
    template <typename T>
    T* find(const QString& name) const
    {
        T* w = main->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QAction* action(const QString& name) const { return find<QAction>(name); }
    /**
     * Waits until no search, list or details run is going: each runs on a
     * thread of its own and ends in a later round of events.
     */
    bool idle()
    {
        return QTest::qWaitFor(
            [this] {
                return context.busy() != UiHub::Busy::Searching
                       && context.busy() != UiHub::Busy::MakingList
                       && BackgroundTask::Running() == 0;
            },
            30000);
    }

    AppState state;
    FakeSeams fakes;
    UiHub context{state, fakes.seams};
    std::unique_ptr<frmMain> main;
    int processEnds = 0;
};

/**
 * A run on the data folder data whose user has been welcomed before, with
 * Settings.ini holding settings (not written when empty); not started yet.
 */
inline std::unique_ptr<Run> welcomedRun(const QTemporaryDir& data, const QByteArray& settings = {})
{
    touch(data.filePath(QStringLiteral(".welcomed")));
    if (!settings.isEmpty())
        writeBytes(data.filePath(QStringLiteral("Settings.ini")), settings);
    return std::make_unique<Run>(data.path() + u'/');
}

/** Types text into the main window's search box and searches; the Results window it opened, if any. */
inline frmResults* searchFor(Run& run, const QString& text)
{
    run.main->txtSearch->setText(text);
    run.main->Search();
    run.idle();
    return run.context.results;
}
