// Reading the details of many rows without a window: every row's cells in
// order, progress per row, stopped by a token from any thread.

#include "core/cancelflag.h"
#include "results/detailssession.h"
#include "results/songdetails.h"
#include "support/fixtures.h"

#include <QDir>
#include <QLocale>
#include <QSemaphore>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

/** The fixture songs, a folder, a missing file and an empty path. */
QStringList somePaths()
{
    const QString folder = fixtureFolder();
    QStringList paths;
    for (const QString& name : QDir(folder).entryList({u"*.mp3"_s}))
        paths << folder + u'/' + name;
    // These three come last on purpose: the test of the whole list expects the empty path in the
    // final row.
    paths << folder << folder + u"/missing.mp3"_s << QString();
    return paths;
}

// Keeps the calls in the order they arrive, without a lock: read the lists only when no session is
// running on another thread.
struct RecordingObserver : DetailsObserver {
    QList<QPair<int, int>> reading; // (row, remaining)
    QList<int> read;
    void Reading(int row, int remaining) override { reading.append({row, remaining}); }
    void Read(int row, const SongDetailTexts&) override { read.append(row); }
};

} // namespace

class tst_detailssession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keeps number formats in the detail texts independent of the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void readsEveryRowInOrder()
    {
        const QStringList paths = somePaths();
        // Without the fixture songs only the last three paths would be left, and the test would
        // prove little.
        QVERIFY(paths.size() > 20);
        RecordingObserver observer;
        const CancelFlag cancel;
        const DetailsOutcome outcome = RunDetailsSession(paths, observer, cancel);
        QVERIFY(!outcome.stopped);
        QCOMPARE(outcome.rows.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            // Reads each path again on its own; the session must give the same texts.
            const SongDetailTexts one = SongDetails(paths.at(i));
            QCOMPARE(outcome.rows.at(i).length, one.length);
            QCOMPARE(outcome.rows.at(i).size, one.size);
            QCOMPARE(outcome.rows.at(i).genre, one.genre);
            // remaining leaves out the row being read: with 24 paths row 0 reports 23 and row 23
            // reports 0.
            QCOMPARE(observer.reading.at(i), qMakePair(i, int(paths.size()) - i - 1));
            QCOMPARE(observer.read.at(i), i);
        }
        QCOMPARE(outcome.rows.last().length, u"Unknown"_s); // the empty path
        QVERIFY(RunDetailsSession({}, observer, cancel).rows.isEmpty());
    }

    void cancelFromAnotherThreadEndsAfterTheRowBeingRead()
    {
        const QStringList paths = somePaths();
        struct Handshake : RecordingObserver {
            // Both start at zero, so each acquire waits for the other thread's release.
            QSemaphore atThird, cancelled;
            void Read(int row, const SongDetailTexts& texts) override
            {
                RecordingObserver::Read(row, texts);
                // Holds the worker inside the third row's callback until the test has cancelled,
                // so the stop always falls at the same point.
                if (row == 2) {
                    atThird.release();
                    cancelled.acquire();
                }
            }
        } observer;
        CancelFlag cancel;
        DetailsOutcome outcome;
        std::thread worker([&] { outcome = RunDetailsSession(paths, observer, cancel); });
        QVERIFY(observer.atThird.tryAcquire(1, 10000));
        // Must come before the release, or the worker could go on to row 3 before it sees the
        // flag.
        cancel.Cancel();
        observer.cancelled.release();
        // outcome and observer.read belong to the worker until it has been joined.
        worker.join();
        QVERIFY(outcome.stopped);
        // Rows finished before the stop are kept: 0, 1 and 2.
        QCOMPARE(outcome.rows.size(), 3);
        QCOMPARE(observer.read, (QList<int>{0, 1, 2}));
    }
};

QTEST_GUILESS_MAIN(tst_detailssession)
#include "tst_detailssession.moc"
