// Times searches through the real main window (offscreen), and how fast Stop
// is answered while a walk runs.
//
//     bench_search_gui TREE TEXT [RUNS]          median wall time of Search, in ms
//     bench_search_gui TREE TEXT RUNS --versus CLI   the same, each run next to the same search
//                                                by the command line CLI (find --no-cache)
//     bench_search_gui --stop TREE [RUNS]        Stop: time from the click to the handler and to the end
//     bench_search_gui --fill TREE TEXT [RUNS]   the walk alone, and from the end of the walk to a
//                                                filled, shown Results window
//     bench_search_gui --details SONGS [RUNS]    GetAllDetails through the Results window against
//                                                the details loop without a window (3001 songs)
//     bench_search_gui --screenshot PREFIX       pictures of the windows (PREFIX-main.png, ...)

#include "core/appstate.h"
#include "core/cancelflag.h"
#include "core/inifile.h"
#include "core/largeblocks.h"
#include "results/songdetails.h"
#include "search/searchdriver.h"
#include "support/fakeseams.h"
#include "ui/backgroundtask.h"
#include "ui/frmmain.h"
#include "ui/frmfolders.h"
#include "ui/frmresults.h"
#include "ui/frmwait.h"
#include "ui/picturebutton.h"
#include "ui/uihub.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/** Scripted messages that also note when the first one after arm() is shown. */
struct WatchedMessages final : IMessages {
    ScriptedMessages scripted;
    QElapsedTimer* clock = nullptr;
    double firstShownMs = -1;
    void arm(QElapsedTimer* c)
    {
        clock = c;
        firstShownMs = -1;
    }
    MsgAnswer ShowMessage(const QString& t, const QString& x, MsgIcon i, MsgButtons b,
                          QObject* p) override
    {
        if (clock && firstShownMs < 0)
            firstShownMs = clock->nsecsElapsed() / 1e6;
        return scripted.ShowMessage(t, x, i, b, p);
    }
};

struct Program {
    explicit Program(const QString& tree)
    {
        state.DataFolder = data.path() + u'/';
        QFile(data.filePath(u".welcomed"_s)).open(QIODevice::WriteOnly);
        const QString ini = data.filePath(u"Settings.ini"_s);
        WriteIniValue(ini, u"MusicSearch"_s, u"SearchFolder"_s, tree);
        WriteIniValue(ini, u"MusicSearch"_s, u"IncludeSubFldrs"_s, u"Yes"_s);
        main = std::make_unique<frmMain>(hub);
        main->SetTrayAvailable(false);
        main->SetProcessEnd([] {});
        main->StartUp();
        QApplication::processEvents();
    }
    QTemporaryDir data;
    AppState state;
    FakeSeams fakes;
    WatchedMessages messages;
    Seams seams{fakes.shell, messages, fakes.folderPicker, fakes.pauses,
                fakes.beep,  fakes.desktop, fakes.drives};
    UiHub hub{state, seams};
    std::unique_ptr<frmMain> main;
};

/** Runs events until no search, list or details run is going (they run on threads of their own). */
void runUntilIdle(Program& program)
{
    while (program.hub.busy() == UiHub::Busy::Searching || BackgroundTask::Running() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

/** CPU time of the whole process (every thread) so far, in ms. */
double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/**
 * Runs the command line's search of text in tree as a process of its own,
 * its output going to /dev/null; returns its wall time in ms and its CPU time
 * (user and system) in cpuMs, or -1 when it could not run or failed.
 */
double timeCli(const QByteArray& cli, const QString& tree, const QString& text, double& cpuMs)
{
    const QByteArray textBytes = text.toLocal8Bit();
    const QByteArray treeBytes = QFile::encodeName(tree);
    const char* argv[] = {cli.constData(), "find", "--no-cache", textBytes.constData(),
                          treeBytes.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cli.constData(), &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const double wall = clock.nsecsElapsed() / 1e6;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return wall;
}

/**
 * Times runs searches through the main window; with cli, each is followed by
 * the same search through the command line, so the two are measured side by
 * side under the same load.
 */
int timeSearches(const QString& tree, const QString& text, int runs, const QByteArray& cli)
{
    Program program(tree);
    std::vector<double> times;
    std::vector<double> cpu;
    std::vector<double> cliTimes;
    std::vector<double> cliCpu;
    qint64 count = 0;
    for (int i = 0; i < runs; ++i) {
        if (!cli.isEmpty()) {
            double cliCpuMs = 0;
            const double wall = timeCli(cli, tree, text, cliCpuMs);
            if (wall < 0) {
                std::fprintf(stderr, "the command line's search failed: %s\n", cli.constData());
                return 1;
            }
            cliTimes.push_back(wall);
            cliCpu.push_back(cliCpuMs);
        }
        program.main->txtSearch->setText(text);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = processCpuMs();
        program.main->Search();
        runUntilIdle(program); // the walk ends, the Results window paints
        times.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(processCpuMs() - cpuStart);
        count = program.state.ResultPaths.size();
    }
    std::printf("search_ms_median %.1f\nsearch_ms_min %.1f\nsearch_cpu_ms_median %.1f\n"
                "matches %lld\nmessages %lld\n",
                median(times), *std::min_element(times.begin(), times.end()), median(cpu),
                static_cast<long long>(count),
                static_cast<long long>(program.messages.scripted.shown.size()));
    if (!cli.isEmpty())
        std::printf("cli_ms_median %.1f\ncli_cpu_ms_median %.1f\nratio_median %.3f\n"
                    "cpu_ratio_median %.3f\n",
                    median(cliTimes), median(cliCpu), median(times) / median(cliTimes),
                    median(cpu) / median(cliCpu));
    return 0;
}

int timeStops(const QString& tree, int runs)
{
    Program program(tree);
    std::vector<double> toHandler;
    std::vector<double> toEnd;
    for (int i = 0; i < runs; ++i) {
        program.main->txtSearch->setText(u"mp3"_s);
        QElapsedTimer clock;
        clock.start();
        program.messages.arm(&clock);
        const int dueMs = 150 + 20 * i; // at different points of the walk
        QTimer::singleShot(dueMs, Qt::PreciseTimer, program.main.get(), [&] {
            // The user's click: it is handled at the next round of events.
            PictureButton* stop = program.main->picStop;
            const QPointF at(2, 2);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    stop, new QMouseEvent(type, at, stop->mapToGlobal(at), Qt::LeftButton,
                                          type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                           : Qt::NoButton,
                                          Qt::NoModifier));
        });
        program.main->Search();
        while (program.hub.busy() == UiHub::Busy::Searching)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ended = clock.nsecsElapsed() / 1e6;
        runUntilIdle(program);
        if (program.messages.firstShownMs < 0) {
            std::printf("run %d: the walk ended before Stop (%.1f ms); use a larger tree\n", i, ended);
            continue;
        }
        // The Stop message is the handler's first step.
        toHandler.push_back(program.messages.firstShownMs - dueMs);
        toEnd.push_back(ended - dueMs);
    }
    if (toHandler.empty())
        return 1;
    std::printf("stop_to_handler_ms_median %.1f\nstop_to_handler_ms_max %.1f\n"
                "stop_to_end_ms_median %.1f\nstop_to_end_ms_max %.1f\nruns %zu\n",
                median(toHandler), *std::max_element(toHandler.begin(), toHandler.end()),
                median(toEnd), *std::max_element(toEnd.begin(), toEnd.end()), toHandler.size());
    return 0;
}

/** Median of runs of what, in ms, after one warm-up run. */
double medianMs(int runs, const std::function<void()>& what)
{
    what();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        what();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

/** A new Results window from the result list, shown and painted (the old one goes first). */
void openResults(Program& program)
{
    if (frmResults* old = program.hub.results) {
        old->close();
        delete old;
    }
    auto* results = new frmResults(program.hub);
    results->show();
    QApplication::processEvents();
}

int timeFill(const QString& tree, const QString& text, int runs)
{
    Program program(tree);
    AppState& state = program.state;
    // The walk as Search runs it, without the windows.
    const double walk = medianMs(runs, [&] {
        state.SearchText = text;
        SearchRequest request;
        SearchEnd refused = SearchEnd::NoMatch;
        if (PrepareSearch(state, program.messages, nullptr, request, refused)) {
            SearchObserver quiet;
            const CancelFlag cancel;
            TakeSearchOutcome(state, RunSearchSession(request, program.fakes.drives, quiet, cancel),
                              false);
        }
    });
    const qint64 matches = state.ResultCount;
    // From the end of the walk to the filled, shown window.
    const double fill = medianMs(runs, [&] { openResults(program); });
    const int rows = program.hub.results ? program.hub.results->RowCount() : 0;
    // The whole search through the main window.
    const double search = medianMs(runs, [&] {
        program.main->txtSearch->setText(text);
        program.main->Search();
        runUntilIdle(program);
    });
    std::printf("walk_ms_median %.1f\nfill_ms_median %.1f\nsearch_ms_median %.1f\nmatches %lld\nrows %d\n",
                walk, fill, search, static_cast<long long>(matches), rows);
    return rows > 0 ? 0 : 1;
}

int timeDetails(const QString& songs, int runs)
{
    QStringList files;
    const QDir folder(songs);
    for (const QString& name : folder.entryList({u"*.mp3"_s}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    files = files.mid(0, 3001);
    QTemporaryDir empty;
    Program program(empty.path());
    program.state.ResultPaths = files;
    program.state.ResultCount = files.size();
    program.state.SearchText = u"mp3"_s;
    openResults(program);
    frmResults* results = program.hub.results;
    qint64 sink = 0;
    const double headless = medianMs(runs, [&] {
        for (const QString& path : files) {
            const SongDetailTexts texts = SongDetails(path);
            sink += texts.size.size() + texts.length.size() + texts.genre.size();
        }
    });
    // OK to the question above 200 rows is the scripted answer.
    const double window = medianMs(runs, [&] {
        results->GetAllDetails();
        runUntilIdle(program);
    });
    const qint64 asked = program.messages.scripted.shown.size();
    std::printf("headless_ms_median %.1f\nwindow_ms_median %.1f\nrows %d\nquestions %lld\nsink %lld\n",
                headless, window, results->RowCount(), static_cast<long long>(asked),
                static_cast<long long>(sink));
    return 0;
}

/** Pictures of the main window, the Results window, the Set Folders dialog and the progress window: PREFIX-*.png. */
int screenshot(const QString& prefix)
{
    QTemporaryDir tree;
    for (const char* name : {"Queen - Bohemian Rhapsody.MP3", "Queen - Radio Ga Ga.mp3",
                             "Björk - Jóga.mp3", "Simon & Garfunkel - Mrs. Robinson.mp3"})
        QFile(tree.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    Program program(tree.path());
    program.main->show();
    program.main->txtSearch->setText(u"a"_s);
    program.main->Search();
    runUntilIdle(program);
    bool ok = program.hub.results && program.hub.results->grab().save(prefix + u"-results.png"_s);
    program.main->txtSearch->clear();
    program.main->findChild<QAction*>(u"submnuFolders"_s)->trigger();
    frmWait wait;
    wait.show();
    wait.SetText(wait.Label1, u"Searching...         Results"_s);
    wait.SetText(wait.Label2, tree.path());
    wait.SetText(wait.lblCount, u"1234"_s);
    QApplication::processEvents();
    ok = program.main->grab().save(prefix + u"-main.png"_s) && ok;
    ok = program.hub.folders && program.hub.folders->grab().save(prefix + u"-folders.png"_s) && ok;
    ok = wait.grab().save(prefix + u"-wait.png"_s) && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareLargeHeap(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() >= 2 && args[0] == u"--screenshot")
        return screenshot(args[1]);
    if (args.size() >= 3 && args[0] == u"--fill")
        return timeFill(args[1], args[2], args.size() > 3 ? args[3].toInt() : 9);
    if (args.size() >= 2 && args[0] == u"--details")
        return timeDetails(args[1], args.size() > 2 ? args[2].toInt() : 9);
    if (args.size() >= 2 && args[0] == u"--stop")
        return timeStops(args[1], args.size() > 2 ? args[2].toInt() : 10);
    if (args.size() >= 2)
        return timeSearches(args[0], args[1], args.size() > 2 ? args[2].toInt() : 10,
                            args.size() > 4 && args[3] == u"--versus" ? QFile::encodeName(args[4])
                                                                     : QByteArray());
    std::fprintf(stderr, "usage: bench_search_gui TREE TEXT [RUNS [--versus CLI]] | --stop TREE [RUNS] | --fill TREE TEXT [RUNS] | "
                         "--details SONGS [RUNS] | --screenshot PREFIX\n");
    return 2;
}
