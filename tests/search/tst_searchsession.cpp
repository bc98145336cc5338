// The search session: explicit request in, matches, missing folders and end
// out; progress through the observer; stopped by a token from any thread.

#include "core/appstate.h"
#include "core/cancelflag.h"
#include "search/searchdriver.h"
#include "search/searchsession.h"
#include "support/fakeseams.h"
#include "support/musictree.h"
#include "support/testfiles.h"
#include "support/windowsearch.h"

#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

/** Records what the session reports. */
struct RecordingObserver : SearchObserver {
    QStringList folders;
    // Holds the running total told at each match, not increments, so a walk with three matches
    // leaves 1, 2, 3.
    QList<qint64> counts;
    QStringList missing;
    int pumps = 0;
    void ReadingFolder(const QString& folder) override { folders.append(folder); }
    void MatchCount(qint64 count) override { counts.append(count); }
    void FolderMissing(const QString& folder) override { missing.append(folder); }
    void Pump() override { ++pumps; }
};

/** A tree of songs and other files two levels deep under root. */
void makeTree(const QString& root)
{
    // Each round adds two rock songs, one jazz song and a deeper folder. With the song at the top,
    // a whole tree holds 4 x 2 + 1 = 9 rock songs; tests below count on these numbers.
    for (int i = 0; i < 4; ++i) {
        const QString sub = root + u"/sub%1"_s.arg(i);
        QVERIFY(QDir().mkpath(sub + u"/deeper"_s));
        touch(sub + u"/Rock %1.mp3"_s.arg(i));
        // The lower-case name and upper-case extension differ from the Rock song above, so the
        // expected counts hold only if matching ignores case in both.
        touch(sub + u"/deeper/rock deep %1.MP3"_s.arg(i));
        touch(sub + u"/jazz %1.mp3"_s.arg(i));
    }
    touch(root + u"/rock top.mp3"_s);
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The class has no members: every test builds its own FakeSeams, so none depends on
// another having run.
class tst_searchsession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameMatchesInTheSameOrderAsTheSharedStateSearch_data()
    {
        // Over the two trees the rows stand for 18 rock songs, 2 with the top folders only, 8
        // holding both rock and deep, and none for blues.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("subFolders");
        QTest::newRow("sub-folders") << u"rock"_s << true;
        QTest::newRow("top folder only") << u"rock"_s << false;
        QTest::newRow("two terms") << u"rock+deep"_s << true;
        QTest::newRow("no match") << u"blues"_s << true;
    }
    void sameMatchesInTheSameOrderAsTheSharedStateSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, subFolders);
        QTemporaryDir a, b;
        makeTree(a.path());
        // A second tree makes the comparison cover the order across folders as well as within one.
        makeTree(b.path());

        FakeSeams fakes;
        AppState state;
        state.SearchText = text;
        // The shared state takes its folders as one string parted by '*', while the request below
        // takes the same two as a list in the same order.
        state.FolderList = a.path() + u'*' + b.path();
        state.IncludeSubFolders = subFolders ? u"Yes"_s : u"No"_s;
        const SearchEnd stateEnd = WindowSearch(state, fakes.messages, fakes.drives);

        SearchRequest request;
        request.text = text;
        request.folders = {a.path(), b.path()};
        request.subFolders = subFolders;
        RecordingObserver observer;
        const CancelFlag cancel;
        const SearchOutcome outcome = RunSearchSession(request, fakes.drives, observer, cancel);
        // Comparing with the other search's end, not a fixed value, lets the row without matches
        // use the same check as the rows with some.
        QCOMPARE(outcome.end, stateEnd);
        QCOMPARE(outcome.paths, state.ResultPaths);
        QCOMPARE(outcome.count, state.ResultCount);
        QCOMPARE(outcome.count, qint64(outcome.paths.size()));
        QVERIFY(outcome.missingFolders.isEmpty());
    }

    void reportsProgressAsItWalks()
    {
        QTemporaryDir tmp;
        makeTree(tmp.path());
        FakeSeams fakes;
        SearchRequest request;
        request.text = u"rock"_s;
        // subFolders is left at its default, and the 9 matches expected below need that default to
        // include sub-folders.
        request.folders = {tmp.path()};
        RecordingObserver observer;
        const CancelFlag cancel;
        const SearchOutcome outcome = RunSearchSession(request, fakes.drives, observer, cancel);
        QCOMPARE(outcome.count, 9);
        QCOMPARE(observer.counts, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(observer.folders.first(), tmp.path());
        // Only the presence of a nested folder is checked, since the order in which sub-folders
        // are listed is not fixed here.
        QVERIFY(observer.folders.contains(tmp.path() + u"/sub2/deeper"_s));
        QCOMPARE(observer.pumps, 4 * 4 + 5); // once per entry: 4 x (2 songs, deeper, its song), 4 subs, 1 song
    }

    // Streamed matches leave one by one as they are found, in the order the outcome would hold them.
    void streamsMatchesAsItFindsThem()
    {
        QTemporaryDir a, b;
        makeTree(a.path());
        makeTree(b.path());
        FakeSeams fakes;
        SearchRequest request;
        request.text = u"rock"_s;
        // The missing folder sits between two real ones, so both runs must report it and still go
        // on to the last tree.
        request.folders = {a.path(), u"/no/such/folder"_s, b.path()};
        RecordingObserver kept;
        const CancelFlag cancel;
        // This run has no onMatch, so its paths stay in the outcome and serve as the expected list
        // for the streamed run.
        const SearchOutcome whole = RunSearchSession(request, fakes.drives, kept, cancel);

        struct StreamObserver : RecordingObserver {
            // Must be set before the search starts, because MatchCount reads the list's size
            // through it at every match.
            const QStringList* streamed = nullptr;
            QList<qsizetype> streamedAtCount;
            void MatchCount(qint64 count) override
            {
                RecordingObserver::MatchCount(count);
                streamedAtCount.append(streamed->size());
            }
        } observer;
        QStringList streamed;
        observer.streamed = &streamed;
        request.onMatch = [&streamed](const QString& path) { streamed.append(path); };
        const SearchOutcome outcome = RunSearchSession(request, fakes.drives, observer, cancel);
        QCOMPARE(streamed, whole.paths);
        QVERIFY(outcome.paths.isEmpty()); // nothing kept for the end
        QCOMPARE(outcome.count, whole.count);
        QCOMPARE(outcome.end, SearchEnd::Found);
        QCOMPARE(outcome.missingFolders, whole.missingFolders);
        QCOMPARE(observer.counts, kept.counts);
        // Expected sizes are 1, 2, 3 and so on. Were a count told before its path was handed over,
        // the first recorded size would be 0.
        QList<qsizetype> oneByOne;
        for (qsizetype i = 1; i <= whole.paths.size(); ++i)
            oneByOne.append(i);
        QCOMPARE(observer.streamedAtCount, oneByOne); // each handed over before its count is told
    }

    void missingFoldersAreReportedInOrderAndTheOthersSearched()
    {
        QTemporaryDir a;
        touch(a.path() + u"/one.mp3"_s);
        touch(a.path() + u"/file.mp3"_s);
        FakeSeams fakes;
        SearchRequest request;
        // Of the two files made here only one.mp3 has an "o" in its name, so it alone can match.
        request.text = u"o"_s;
        // The first entry ends in a slash and a space, which the expected report has lost. The
        // third is a file that exists, yet it counts as missing because it is not a folder.
        request.folders = {u"/no/such/folder/ "_s, a.path(), a.path() + u"/file.mp3"_s, u"/gone"_s};
        RecordingObserver observer;
        const CancelFlag cancel;
        const SearchOutcome outcome = RunSearchSession(request, fakes.drives, observer, cancel);
        const QStringList missing{u"/no/such/folder"_s, a.path() + u"/file.mp3"_s, u"/gone"_s};
        QCOMPARE(outcome.missingFolders, missing);
        QCOMPARE(observer.missing, missing);
        QCOMPARE(outcome.paths, QStringList{a.path() + u"/one.mp3"_s});
        QCOMPARE(outcome.end, SearchEnd::Found);
        QVERIFY(fakes.messages.shown.isEmpty()); // the session shows nothing itself
    }

    void refusesNoFoldersAndNoText()
    {
        FakeSeams fakes;
        RecordingObserver observer;
        const CancelFlag cancel;
        SearchRequest request;
        // The text is filled in so that the empty folder list is the only ground for refusal.
        request.text = u"x"_s;
        request.wholeComputer = true; // still needs a folder list
        QCOMPARE(RunSearchSession(request, fakes.drives, observer, cancel).end, SearchEnd::NoFolders);
        request.folders = {u"/tmp"_s};
        request.text.clear();
        QCOMPARE(RunSearchSession(request, fakes.drives, observer, cancel).end, SearchEnd::NoText);
        QVERIFY(observer.folders.isEmpty() && observer.missing.isEmpty());
    }

    void wholeComputerWalksEveryDriveNotTheFolders()
    {
        QTemporaryDir a, b;
        touch(a.path() + u"/one.mp3"_s);
        touch(b.path() + u"/two.mp3"_s);
        FakeSeams fakes;
        // One root ends in a slash and the other does not; the expected paths have a single slash
        // in both cases.
        fakes.drives.roots = {a.path() + u'/', b.path()};
        SearchRequest request;
        request.text = u"mp3"_s;
        // The list must not be empty, or the search would end with NoFolders. This folder does not
        // exist, so looking at it would show up in missingFolders.
        request.folders = {u"/not/looked/at"_s};
        request.wholeComputer = true;
        RecordingObserver observer;
        const CancelFlag cancel;
        const SearchOutcome outcome = RunSearchSession(request, fakes.drives, observer, cancel);
        QCOMPARE(outcome.paths, (QStringList{a.path() + u"/one.mp3"_s, b.path() + u"/two.mp3"_s}));
        QVERIFY(outcome.missingFolders.isEmpty());
    }

    void cancelFromAnotherThreadEndsTheWalk()
    {
        QTemporaryDir a, b;
        numberedSongs(a.path(), 50, u"song %1.mp3"_s, 0);
        touch(b.path() + u"/song b.mp3"_s);

        // The walk runs on a worker; at its first match it waits until this
        // thread has set the token, as a Stop pressed meanwhile would.
        struct Handshake : RecordingObserver {
            QSemaphore matched, cancelled;
            void MatchCount(qint64 count) override
            {
                RecordingObserver::MatchCount(count);
                // Only the first match waits, since the test releases the semaphore once and a
                // second acquire would block the worker for good.
                if (count == 1) {
                    matched.release();
                    cancelled.acquire();
                }
            }
        } observer;
        FakeSeams fakes;
        SearchRequest request;
        request.text = u"song"_s;
        request.folders = {a.path(), u"/missing/after/stop"_s, b.path()};
        CancelFlag cancel;
        // Written by the worker, so it may be read only after join.
        SearchOutcome outcome;
        std::thread worker([&] { outcome = RunSearchSession(request, fakes.drives, observer, cancel); });
        QVERIFY(observer.matched.tryAcquire(1, 10000));
        // The token is set before the worker is let go. In the other order the walk could find
        // more songs first, and the count of 1 would not be certain.
        cancel.Cancel();
        observer.cancelled.release();
        worker.join();
        QCOMPARE(outcome.end, SearchEnd::Stopped);
        QCOMPARE(outcome.count, 1); // ended at the next entry
        QCOMPARE(outcome.paths.size(), 1);
        QVERIFY(outcome.missingFolders.isEmpty()); // later elements never reached
        QVERIFY(observer.missing.isEmpty());
    }

    void stopWhileAMissingFolderIsShownEndsTheSearch()
    {
        // Stop may come while the Folder/Drive Error message is shown; the
        // search ends after that element.
        QTemporaryDir a;
        numberedSongs(a.path(), 20, u"song %1.mp3"_s, 0);
        FakeSeams fakes;
        AppState state;
        state.SearchText = u"song"_s;
        // The missing folder comes first, so its message appears while a folder full of matching
        // songs is still to come.
        state.FolderList = u"/missing*"_s + a.path();
        CancelFlag cancel;
        // Runs while the message is up and sets the token from inside the observer's call, on the
        // searching thread itself.
        fakes.messages.whileShown = [&](const ShownMessage&) { cancel.Cancel(); };
        ShowingObserver observer(fakes.messages);
        QCOMPARE(WindowSearch(state, fakes.messages, fakes.drives, observer, cancel), SearchEnd::Stopped);
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].text, FolderDriveErrorText(u"/missing"_s));
        QVERIFY(state.ResultPaths.isEmpty()); // the next element was never walked
    }
};

// Starts a QCoreApplication without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(tst_searchsession)
#include "tst_searchsession.moc"
