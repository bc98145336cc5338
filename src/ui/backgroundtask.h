#pragma once

#include "core/cancelflag.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

class IMessages;
class QThread;
class QTimer;

/**
 * Long work of a window (a walk, a list, the details of many rows) on a
 * thread of its own, so the window stays responsive without running events
 * inside the work, and the one bridge between the two threads. One run at a
 * time. The work gets the run's CancelFlag and talks to the window only
 * through a WorkProgress the window shows (Start's show), Post and Ask (or
 * AskFolderMissing); Finished comes on the window's thread once the work has
 * returned. Deleting the task cancels the run and waits for its thread, so a
 * closed window never outlives its work.
 */
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    /**
     * Starts work on a new thread; ignored while a run is going. show, when
     * given, runs on the task's thread every showEveryMs milliseconds while
     * the run goes (0: at every round of events) and once more when the work
     * has returned, right before Finished.
     */
    void Start(std::function<void(const CancelFlag&)> work, std::function<void()> show = {},
               int showEveryMs = 15);
    /** Asks the running work to stop at its next step. */
    void Cancel();
    /** Whether the current (or last) run was asked to stop. */
    bool Cancelled() const;

    /** From the work: runs fn on the task's thread, soon; never waits. */
    void Post(std::function<void()> fn);
    /**
     * From the work: runs fn on the task's thread and waits until it has run
     * (e.g. a message the user answers). Returns false without waiting further
     * once the run is cancelled.
     */
    bool Ask(std::function<void()> fn);
    /**
     * From the work: the Folder/Drive Error message for a folder list element
     * that is neither a folder nor a drive, shown with parent on the task's
     * thread; the work waits for it (Ask).
     */
    bool AskFolderMissing(IMessages& messages, const QString& folder, QObject* parent);

    /** Runs started and not yet finished, in the whole program (for tests). */
    static int Running();
    /**
     * Tests only: runs on the worker before every work, with the task's
     * objectName (e.g. to hold one kind of work back).
     */
    static void SetWorkerGate(std::function<void(const QString& task)> gate);

signals:
    void Finished();

private:
    void finish();

    QThread* m_thread = nullptr;
    QTimer* m_showTimer = nullptr;
    std::function<void()> m_show;
    std::shared_ptr<CancelFlag> m_cancel;
    bool m_running = false;
};

/**
 * What a window's work has reached so far (T: the folder and the count of a
 * search, a list's caption, the details read), handed from the work's thread
 * to the window: the work changes it with Update, the window's show reads it
 * with Read, each under the lock and briefly.
 */
template <class T>
class WorkProgress {
public:
    /** From the work: change(value). */
    template <class Change>
    void Update(Change&& change)
    {
        const std::lock_guard lock(m_mutex);
        change(m_value);
    }
    /** From the window: read(value); read may take what it needs out of it. */
    template <class Reader>
    void Read(Reader&& read)
    {
        const std::lock_guard lock(m_mutex);
        read(m_value);
    }

private:
    std::mutex m_mutex;
    T m_value{};
};
