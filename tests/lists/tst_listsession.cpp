// The list session: explicit request in, the file and what was found out;
// missing folders to the progress as met; stopped by a token from any thread.

#include "core/appstate.h"
#include "core/cancelflag.h"
#include "core/savefile.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "lists/listsession.h"
#include "support/fakeseams.h"
#include "support/musictree.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Keeps in plain members what the session reports, to be checked after the run. Begin and
// SetCaption append to one list, so captions.first() is the earliest text from either.
struct RecordingProgress : ListProgress {
    QStringList captions;
    QStringList missing;
    int pumps = 0;
    bool started = false;
    bool ended = false;
    void Starting() override { started = true; }
    void Begin(const QString& caption) override { captions.append(caption); }
    void SetCaption(const QString& caption) override { captions.append(caption); }
    void Pump() override { ++pumps; }
    void FolderMissing(const QString& folder) override { missing.append(folder); }
    void End() override { ended = true; }
};

// Leaves outFolder unset: RunListSession gets its output folder as an argument, and the test that
// calls MakeListFile fills the field in itself. foldersText joins the paths with " and ", so a
// single folder stands alone.
ListRequest requestFor(ListKind kind, const QStringList& folders)
{
    ListRequest request;
    request.kind = kind;
    request.name = u"songs"_s;
    request.folders = folders;
    request.foldersText = folders.join(u" and "_s);
    request.announce = false;
    return request;
}

} // namespace

class tst_listsession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheSameFileAsTheWholeListRun_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("text") << false;
        QTest::newRow("html") << true;
    }
    // Sends the same request down both routes, each with its own output folder, and compares file
    // bytes, entries and count.
    void writesTheSameFileAsTheWholeListRun()
    {
        QFETCH(bool, html);
        const ListKind kind = html ? ListKind::Html : ListKind::Text;
        QTemporaryDir music, outSession, outWhole;
        QVERIFY(QDir().mkpath(music.path() + u"/b/c"_s));
        touch(music.path() + u"/Zebra.mp3"_s);
        touch(music.path() + u"/b/apple.MP3"_s);
        touch(music.path() + u"/b/c/Mango.mp3"_s);
        // The one file without an mp3 extension. The count of 3 below shows that it is left out,
        // while .MP3 in capitals is taken.
        touch(music.path() + u"/b/c/notes.txt"_s);

        RecordingProgress progress;
        FakeSeams fakes;
        const CancelFlag cancel;
        const ListSessionOutcome outcome = RunListSession(requestFor(kind, {music.path()}),
                                                          outSession.path(), fakes.drives, progress, cancel);
        QCOMPARE(outcome.outcome, ListOutcome::Written);
        QCOMPARE(outcome.count, 3);
        QCOMPARE(outcome.path, outSession.path() + (html ? u"/songs.html"_s : u"/songs.txt"_s));
        // Capitals do not affect the order: by code point, Mango and Zebra would come before
        // apple. The HTML row is left to the comparison with the whole run below.
        if (!html)
            QCOMPARE(outcome.entries, (QStringList{u"apple\r\n"_s, u"Mango\r\n"_s, u"Zebra\r\n"_s}));
        QCOMPARE(progress.captions.first(), u"Searching...."_s);
        QVERIFY(progress.pumps > 0);
        QVERIFY(!progress.started && !progress.ended); // the caller's steps

        ListRequest request = requestFor(kind, {music.path()});
        request.outFolder = outWhole.path();
        ListProgress quiet;
        ListSessionOutcome details;
        const ListResult whole = MakeListFile(ListServices{fakes.messages, fakes.drives, fakes.desktop, quiet},
                                              request, cancel, &details);
        QCOMPARE(whole.outcome, ListOutcome::Written);
        QCOMPARE(ReadWholeFile(outcome.path), ReadWholeFile(whole.path));
        QCOMPARE(details.entries, outcome.entries);
        QCOMPARE(details.count, outcome.count);
    }

    void missingFoldersGoToTheProgressInOrder()
    {
        QTemporaryDir music, out;
        touch(music.path() + u"/one.mp3"_s);
        RecordingProgress progress;
        FakeSeams fakes;
        const CancelFlag cancel;
        // The first path ends in a space and the last in a slash; both are reported without it. A
        // missing folder does not end the run, as the song in the middle one is still written.
        const ListSessionOutcome outcome = RunListSession(
            requestFor(ListKind::Text, {u"/no/such "_s, music.path(), u"/gone/"_s}), out.path(),
            fakes.drives, progress, cancel);
        const QStringList missing{u"/no/such"_s, u"/gone"_s};
        QCOMPARE(progress.missing, missing);
        QCOMPARE(outcome.missingFolders, missing);
        QCOMPARE(outcome.outcome, ListOutcome::Written);
        QVERIFY(fakes.messages.shown.isEmpty());
    }

    void refusalsAndNothingFound()
    {
        QTemporaryDir empty, out;
        RecordingProgress progress;
        FakeSeams fakes;
        const CancelFlag cancel;
        // With no folders the session ends before its first caption, which is checked before the
        // same progress object is used again.
        QCOMPARE(RunListSession(requestFor(ListKind::Text, {}), out.path(), fakes.drives, progress, cancel).outcome,
                 ListOutcome::NoFolders);
        QVERIFY(progress.captions.isEmpty());
        QCOMPARE(RunListSession(requestFor(ListKind::Html, {empty.path()}), out.path(), fakes.drives, progress, cancel)
                     .outcome,
                 ListOutcome::NoSongs);
        touch(empty.path() + u"/a.mp3"_s);
        const ListSessionOutcome noDesktop =
            RunListSession(requestFor(ListKind::Text, {empty.path()}), QString(), fakes.drives, progress, cancel);
        QCOMPARE(noDesktop.outcome, ListOutcome::WriteFailed);
        QCOMPARE(noDesktop.error, u"No desktop folder was found."_s);
        QVERIFY(QDir(out.path()).isEmpty());
    }

    void cancelFromAnotherThreadWritesNothing()
    {
        QTemporaryDir music, out;
        numberedSongs(music.path(), 40, u"song %1.mp3"_s, 0);
        // Stops the worker inside its fifth Pump until the main thread has cancelled, which fixes
        // the stopping point: without the pause the worker could finish all 40 songs first. Both
        // semaphores start empty.
        struct Handshake : RecordingProgress {
            QSemaphore pumped, cancelled;
            void Pump() override
            {
                if (++pumps == 5) {
                    pumped.release();
                    cancelled.acquire();
                }
            }
        } progress;
        FakeSeams fakes;
        CancelFlag cancel;
        ListSessionOutcome outcome;
        const ListRequest request = requestFor(ListKind::Text, {music.path(), u"/after/stop"_s});
        std::thread worker([&] { outcome = RunListSession(request, out.path(), fakes.drives, progress, cancel); });
        QVERIFY(progress.pumped.tryAcquire(1, 10000));
        // Cancel comes before the release, so the flag is already set when the worker leaves Pump.
        // In the other order it could go on to further songs and count more than 5.
        cancel.Cancel();
        progress.cancelled.release();
        // The worker writes outcome through a reference, so it may be read only after the join.
        worker.join();
        QCOMPARE(outcome.outcome, ListOutcome::Stopped);
        QCOMPARE(outcome.count, 5); // ended at the next entry
        QVERIFY(outcome.path.isEmpty());
        QVERIFY(outcome.missingFolders.isEmpty()); // later elements never reached
        QVERIFY(QDir(out.path()).isEmpty());
    }
};

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_listsession)
#include "tst_listsession.moc"
