// Work stuck in a system call (a network share that stopped answering): Stop
// and closing a window end it for the user at once; the thread is left
// behind and whatever it does when it returns reaches no window.
//
// A worker gate stands for the stuck call: it holds the work's thread until
// the test lets it go.

#include "runfolders.h"

#include "support/fakeseams.h"
#include "support/uitests.h"
#include "ui/backgroundtask.h"
#include "ui/frmmain.h"
#include "ui/picturebutton.h"
#include "ui/uihub.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/** Holds the first work of the named task until Release; later works pass. */
class StuckCall {
public:
    explicit StuckCall(const QString& task)
    {
        BackgroundTask::SetWorkerGate([task, held = m_held, release = m_release](const QString& name) {
            if (name == task && held->fetch_add(1) == 0)
                release->acquire();
        });
    }
    ~StuckCall()
    {
        Release();
        BackgroundTask::SetWorkerGate({});
        // Nothing of this test is left running into the next one.
        QTRY_COMPARE_WITH_TIMEOUT(BackgroundTask::ThreadsLeftBehind(), 0, 30000);
    }
    void Release()
    {
        if (!m_released.exchange(true))
            m_release->release();
    }
    bool Held() const { return m_held->load() > 0; }

private:
    std::shared_ptr<std::atomic<int>> m_held = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
    std::atomic<bool> m_released{false};
};

} // namespace

class tst_stuckwork : public QObject, RunFolders {
    Q_OBJECT

private Q_SLOTS:
    void init() { renewFolders(); }

    void stopEndsAStuckSearch()
    {
        makeMusic();
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        StuckCall stuck(u"searchWalk"_s);
        main.txtSearch->setText(u"qu"_s);
        QTimer::singleShot(0, &main, [&] { QTest::mouseClick(main.picStop, Qt::LeftButton); });
        main.Search();
        // The search ended for the user while its thread is still held.
        QVERIFY(run->idle());
        QVERIFY(stuck.Held());
        QCOMPARE(BackgroundTask::ThreadsLeftBehind(), 1);
        QCOMPARE(run->context.busy(), UiHub::Busy::Idle);
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        QVERIFY(!run->context.results);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Cancelled Search"_s);

        // The next search runs while the stuck one is still there.
        main.txtSearch->setText(u"qu"_s);
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(run->context.results);
        const qint64 found = run->state.ResultCount;
        const QStringList paths = run->state.ResultPaths;
        QVERIFY(found > 0);

        // The stuck walk returns at last: nothing of it reaches the window.
        stuck.Release();
        QTRY_COMPARE(BackgroundTask::ThreadsLeftBehind(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(run->state.ResultCount, found);
        QCOMPARE(run->state.ResultPaths, paths);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
    }

    void whatAStuckRunPostsIsDropped()
    {
        // A run left behind asks for a message and posts a change when it returns,
        // after its task (its window) has gone.
        auto posted = std::make_shared<std::atomic<int>>(0);
        auto asked = std::make_shared<std::atomic<int>>(-1);
        auto task = std::make_unique<BackgroundTask>();
        task->setObjectName(u"stuck"_s);
        StuckCall stuck(u"stuck"_s);
        bool finished = false;
        QObject::connect(task.get(), &BackgroundTask::Finished, [&finished] { finished = true; });
        task->Start([posted, asked](const TaskRun& run) {
            run.Post([posted] { ++*posted; });
            *asked = run.Ask([posted] { ++*posted; }) ? 1 : 0;
        });
        task->Cancel();
        QTRY_VERIFY(finished);
        QVERIFY(task->LeftBehind());
        QCOMPARE(BackgroundTask::Running(), 0);

        // Closing its window does not wait for it either.
        task.reset();
        stuck.Release();
        QTRY_COMPARE(BackgroundTask::ThreadsLeftBehind(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(posted->load(), 0);
        QCOMPARE(asked->load(), 0); // the cancelled run's question was not waited for
    }

    void closingAWindowLeavesItsStuckWorkBehind()
    {
        auto task = std::make_unique<BackgroundTask>();
        task->setObjectName(u"stuck"_s);
        StuckCall stuck(u"stuck"_s);
        auto returned = std::make_shared<std::atomic<bool>>(false);
        task->Start([returned](const TaskRun& run) { *returned = run.Flag().IsCancelled(); });
        QTRY_VERIFY(stuck.Held());
        task.reset(); // returns after a short wait, the work still held
        QCOMPARE(BackgroundTask::ThreadsLeftBehind(), 1);
        QVERIFY(!BackgroundTask::AllReturned(0));
        stuck.Release();
        QTRY_COMPARE(BackgroundTask::ThreadsLeftBehind(), 0);
        QVERIFY(BackgroundTask::AllReturned(0));
        QVERIFY(returned->load()); // it saw the stop when it came back
    }
};

SH_UI_TEST(tst_stuckwork)
#include "tst_stuckwork.moc"
