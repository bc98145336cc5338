#include "ui/backgroundtask.h"

#include "search/searchdriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <utility>

struct TaskRun::State {
    CancelFlag cancel;
    bool left = false; // set and read on the window's thread only
};

namespace {

int g_running = 0;            // touched on the GUI thread only
QSet<QThread*> g_threads;     // likewise: every thread of a run not yet deleted
QSet<QThread*> g_leftThreads; // likewise: those of them no task waits for any more
std::function<void(const QString&)> g_gate;

void DeleteThread(QThread* thread)
{
    g_threads.remove(thread);
    delete thread;
}

/** A thread no task waits for any more: it is deleted, and counted off, when it returns. */
void LetThreadEndAlone(QThread* thread)
{
    g_leftThreads.insert(thread);
    const auto ended = [thread] {
        if (!g_leftThreads.remove(thread))
            return;
        g_threads.remove(thread);
        thread->deleteLater();
    };
    // The thread's end comes here on the GUI thread (the thread object lives there).
    QObject::connect(thread, &QThread::finished, thread, ended);
    if (thread->isFinished())
        ended();
}

} // namespace

const CancelFlag& TaskRun::Flag() const
{
    return m_state->cancel;
}

void TaskRun::Post(std::function<void()> fn) const
{
    // To the application, not to the task: a run left behind may outlive its task.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [state = m_state, fn = std::move(fn)] {
            if (!state->left)
                fn();
        },
        Qt::QueuedConnection);
}

bool TaskRun::Ask(std::function<void()> fn) const
{
    auto answered = std::make_shared<QSemaphore>();
    Post([fn = std::move(fn), answered] {
        fn();
        answered->release();
    });
    while (!answered->tryAcquire(1, 20)) {
        if (m_state->cancel.IsCancelled())
            return false;
    }
    return true;
}

bool TaskRun::AskFolderMissing(IMessages& messages, const QString& folder, QObject* parent) const
{
    IMessages* shown = &messages;
    return Ask([shown, folder, parent] { ShowFolderDriveError(*shown, folder, parent); });
}

BackgroundTask::BackgroundTask(QObject* parent)
    : QObject(parent), m_showTimer(new QTimer(this)), m_leaveTimer(new QTimer(this)),
      m_run(std::make_shared<TaskRun::State>())
{
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        if (m_show)
            m_show();
    });
    m_leaveTimer->setSingleShot(true);
    connect(m_leaveTimer, &QTimer::timeout, this, &BackgroundTask::leaveBehind);
}

BackgroundTask::~BackgroundTask()
{
    m_run->left = true; // the window goes: nothing of the run reaches it any more
    if (m_thread) {
        m_run->cancel.Cancel();
        if (m_thread->wait(QDeadlineTimer(kLeaveBehindMs)))
            DeleteThread(m_thread);
        else
            LetThreadEndAlone(m_thread);
    }
    if (m_running)
        --g_running;
}

void BackgroundTask::Start(std::function<void(const TaskRun&)> work, std::function<void()> show,
                           int showEveryMs)
{
    if (m_running)
        return;
    if (m_thread) {
        m_thread->wait(); // it has returned: its end was seen
        DeleteThread(m_thread);
    }
    m_run = std::make_shared<TaskRun::State>();
    m_running = true;
    ++g_running;
    m_thread = QThread::create([work = std::move(work), run = TaskRun(m_run), gate = g_gate,
                                 name = objectName()] {
        if (gate)
            gate(name);
        work(run);
    });
    g_threads.insert(m_thread);
    // The thread's end reaches this object on its own thread (a queued call),
    // unless the run was left behind meanwhile.
    connect(m_thread, &QThread::finished, this, [this, run = m_run] {
        if (run == m_run && !run->left)
            finish();
    });
    m_show = std::move(show);
    if (m_show)
        m_showTimer->start(showEveryMs);
    m_thread->start();
}

void BackgroundTask::finish()
{
    if (!m_running)
        return;
    m_running = false;
    --g_running;
    m_showTimer->stop();
    m_leaveTimer->stop();
    if (const std::function<void()> show = std::move(m_show)) {
        m_show = nullptr;
        show(); // what the work reached last
    }
    emit Finished();
}

void BackgroundTask::leaveBehind()
{
    if (!m_running || !m_thread || m_thread->isFinished())
        return; // it has returned: its end is on its way
    m_run->left = true;
    QThread* thread = std::exchange(m_thread, nullptr);
    disconnect(thread, nullptr, this, nullptr);
    LetThreadEndAlone(thread);
    finish();
}

void BackgroundTask::Cancel()
{
    m_run->cancel.Cancel();
    if (m_running && !m_leaveTimer->isActive())
        m_leaveTimer->start(kLeaveBehindMs);
}

bool BackgroundTask::Cancelled() const
{
    return m_run->cancel.IsCancelled();
}

bool BackgroundTask::LeftBehind() const
{
    return m_run->left;
}

int BackgroundTask::Running()
{
    return g_running;
}

bool BackgroundTask::AllReturned(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (QThread* thread : std::as_const(g_threads)) {
        if (!thread->wait(deadline))
            return false;
    }
    return true;
}

int BackgroundTask::ThreadsLeftBehind()
{
    return static_cast<int>(g_leftThreads.size());
}

void BackgroundTask::SetWorkerGate(std::function<void(const QString&)> gate)
{
    g_gate = std::move(gate);
}
