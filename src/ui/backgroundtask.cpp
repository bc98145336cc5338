/*
 * Runs one piece of work at a time on a worker thread and reports its end on the thread this
 * object belongs to. Start makes a fresh token and thread, the worker reaches back through Post or
 * Ask, and the queued finish closes the run.
 */
#include "ui/backgroundtask.h"

#include <QSemaphore>
#include <QThread>

namespace {

int g_running = 0; // touched on the GUI thread only
std::function<void(const QString&)> g_gate;

} // namespace

BackgroundTask::BackgroundTask(QObject* parent)
    : QObject(parent), m_token(std::make_shared<CancelToken>())
{
}

BackgroundTask::~BackgroundTask()
{
    if (m_thread) {
        m_token->Cancel();
        m_thread->wait();
        delete m_thread;
    }
    // The queued finish is dropped along with this object, so a run still counted as going is
    // taken off here.
    if (m_running)
        --g_running;
}

void BackgroundTask::Start(std::function<void(const CancelToken&)> work)
{
    if (m_running)
        return;
    // finish leaves the ended thread object in place; it is freed here or in the destructor.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    // Each run gets its own token, since a cancelled one would stop the next run at once.
    m_token = std::make_shared<CancelToken>();
    m_running = true;
    ++g_running;
    m_thread = QThread::create([work = std::move(work), token = m_token, gate = g_gate,
                                 name = objectName()] {
        if (gate)
            gate(name);
        work(*token);
    });
    // The thread's end reaches this object on its own thread (a queued call).
    connect(m_thread, &QThread::finished, this, &BackgroundTask::finish);
    m_thread->start();
}

void BackgroundTask::finish()
{
    if (!m_running)
        return;
    m_running = false;
    --g_running;
    emit Finished();
}

void BackgroundTask::Cancel()
{
    m_token->Cancel();
}

bool BackgroundTask::Cancelled() const
{
    return m_token->IsCancelled();
}

void BackgroundTask::Post(std::function<void()> fn)
{
    // Safe from the work: this object waits for the thread before it goes.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool BackgroundTask::Ask(std::function<void()> fn)
{
    // Shared, because Ask can return on a cancel while the queued call still holds the semaphore.
    auto answered = std::make_shared<QSemaphore>();
    Post([fn = std::move(fn), answered] {
        fn();
        answered->release();
    });
    const std::shared_ptr<CancelToken> token = m_token;
    // Waits in slices of 20 ms to notice a cancel. Without that, a destructor waiting for this
    // thread would block the very event loop that has to run fn.
    while (!answered->tryAcquire(1, 20)) {
        if (token->IsCancelled())
            return false;
    }
    return true;
}

int BackgroundTask::Running()
{
    return g_running;
}

void BackgroundTask::SetWorkerGate(std::function<void(const QString&)> gate)
{
    g_gate = std::move(gate);
}
