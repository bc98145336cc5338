#include "ui/backgroundtask.h"

#include "search/searchdriver.h"

#include <QSemaphore>
#include <QThread>
#include <QTimer>

namespace {

int g_running = 0; // touched on the GUI thread only
std::function<void(const QString&)> g_gate;

} // namespace

BackgroundTask::BackgroundTask(QObject* parent)
    : QObject(parent), m_showTimer(new QTimer(this)), m_cancel(std::make_shared<CancelFlag>())
{
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        if (m_show)
            m_show();
    });
}

BackgroundTask::~BackgroundTask()
{
    if (m_thread) {
        m_cancel->Cancel();
        m_thread->wait();
        delete m_thread;
    }
    if (m_running)
        --g_running;
}

void BackgroundTask::Start(std::function<void(const CancelFlag&)> work, std::function<void()> show,
                           int showEveryMs)
{
    if (m_running)
        return;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_cancel = std::make_shared<CancelFlag>();
    m_running = true;
    ++g_running;
    m_thread = QThread::create([work = std::move(work), cancel = m_cancel, gate = g_gate,
                                 name = objectName()] {
        if (gate)
            gate(name);
        work(*cancel);
    });
    // The thread's end reaches this object on its own thread (a queued call).
    connect(m_thread, &QThread::finished, this, &BackgroundTask::finish);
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
    if (const std::function<void()> show = std::move(m_show)) {
        m_show = nullptr;
        show(); // what the work reached last
    }
    emit Finished();
}

void BackgroundTask::Cancel()
{
    m_cancel->Cancel();
}

bool BackgroundTask::Cancelled() const
{
    return m_cancel->IsCancelled();
}

void BackgroundTask::Post(std::function<void()> fn)
{
    // Safe from the work: this object waits for the thread before it goes.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool BackgroundTask::Ask(std::function<void()> fn)
{
    auto answered = std::make_shared<QSemaphore>();
    Post([fn = std::move(fn), answered] {
        fn();
        answered->release();
    });
    const std::shared_ptr<CancelFlag> cancel = m_cancel;
    while (!answered->tryAcquire(1, 20)) {
        if (cancel->IsCancelled())
            return false;
    }
    return true;
}

bool BackgroundTask::AskFolderMissing(IMessages& messages, const QString& folder, QObject* parent)
{
    IMessages* shown = &messages;
    return Ask([shown, folder, parent] { ShowFolderDriveError(*shown, folder, parent); });
}

int BackgroundTask::Running()
{
    return g_running;
}

void BackgroundTask::SetWorkerGate(std::function<void(const QString&)> gate)
{
    g_gate = std::move(gate);
}
