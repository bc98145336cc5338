// Times the Favorites window on a large favourites file, through the real
// window (offscreen): opening (Edit Favorites until the window is shown with
// its rows ready and painted) and closing (its close until the window is gone;
// the rows are unchanged, so nothing may be written).
//
//     bench_favorites --make DATA LINES     writes DATA/PlayList1.m3u with LINES songs
//     bench_favorites DATA [RUNS]           opens and closes the window RUNS times
//
// Prints the median and largest times in ms, the rows shown, whether the file
// stayed byte for byte as it was, and the peak resident memory of the process.

#include "core/appstate.h"
#include "core/largeblocks.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "support/fakeseams.h"
#include "ui/frmfavorites.h"
#include "ui/frmmain.h"
#include "ui/uihub.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/** Songs as the program writes them (CR LF), in artist/album folders; every 50th name is Latin-1. */
int makeFile(const QString& data, qint64 lines)
{
    QFile file(data + u"/PlayList1.m3u"_s);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
        chunk += "/home/user/Music/Artist " + QByteArray::number(i / 1000) + "/Album "
                 + QByteArray::number(i / 12 % 100) + "/" + QByteArray::number(i % 12 + 1)
                 + (i % 50 == 0 ? " Caf\xe9 song " : " Some song title ") + QByteArray::number(i)
                 + ".mp3\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    QFile(data + u"/.welcomed"_s).open(QIODevice::WriteOnly);
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/** The largest resident set of this process so far, in MB (VmHWM). */
double peakMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

struct Program {
    explicit Program(const QString& data)
    {
        state.DataFolder = data + u'/';
        main = std::make_unique<frmMain>(hub);
        main->SetTrayAvailable(false);
        main->SetProcessEnd([] {});
        main->StartUp();
        QApplication::processEvents();
    }
    AppState state;
    FakeSeams fakes;
    UiHub hub{state, fakes.seams};
    std::unique_ptr<frmMain> main;
};

int timeWindow(const QString& data, int runs)
{
    const QString file = data + u"/PlayList1.m3u"_s;
    const QByteArray before = QCryptographicHash::hash(ReadWholeFile(file), QCryptographicHash::Sha1);
    const QDateTime written = QFileInfo(file).lastModified();
    Program program(data);
    std::printf("startup_peak_mb %.1f\n", peakMb());
    std::vector<double> opens;
    std::vector<double> closes;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        program.hub.ShowFavorites(); // what Edit Favorites does
        QApplication::processEvents();   // shown and painted
        frmFavorites* window = program.hub.favorites;
        if (!window || !window->isVisible())
            return 1;
        opens.push_back(clock.nsecsElapsed() / 1e6);
        rows = window->ListView2->model()->rowCount();
        if (window->ListView2->indexAt(QPoint(4, 4)).data().toString().isEmpty())
            return 3; // the first row is not on the screen

        clock.start();
        window->close();
        while (program.hub.favorites) // deleted on close, at the next round of events
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closes.push_back(clock.nsecsElapsed() / 1e6);
    }
    const bool same = QFileInfo(file).lastModified() == written
                      && QCryptographicHash::hash(ReadWholeFile(file), QCryptographicHash::Sha1) == before;
    std::printf("open_ms_median %.1f\nopen_ms_max %.1f\nclose_ms_median %.1f\nclose_ms_max %.1f\n"
                "rows %d\nfile_unchanged %s\npeak_mb %.1f\nmessages %lld\n",
                median(opens), *std::max_element(opens.begin(), opens.end()), median(closes),
                *std::max_element(closes.begin(), closes.end()), rows, same ? "yes" : "no", peakMb(),
                static_cast<long long>(program.fakes.messages.shown.size()));
    return same ? 0 : 2;
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareLargeHeap(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == u"--make")
        return makeFile(args[1], args[2].toLongLong());
    if (!args.isEmpty() && !args[0].startsWith(u'-'))
        return timeWindow(args[0], args.size() > 1 ? args[1].toInt() : 5);
    std::fprintf(stderr, "usage: bench_favorites --make DATA LINES | bench_favorites DATA [RUNS]\n");
    return 2;
}
