#pragma once

#include "core/cancelflag.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class IMessages;
class QThread;
class QTimer;

/**
 * One run of a task's work as the work sees it: its stop flag and its only
 * bridge to the window (Post, Ask, AskFolderMissing). It stays valid for as
 * long as the work holds it, even when the run was left behind (see
 * BackgroundTask) and its window has gone: what it posts then is dropped.
 */
class TaskRun {
public:
    const CancelFlag& Flag() const;

    /** Runs fn on the window's thread, soon; never waits. Dropped once the run was left behind. */
    void Post(std::function<void()> fn) const;
    /**
     * Runs fn on the window's thread and waits until it has run (e.g. a
     * message the user answers). Returns false without waiting further once
     * the run is cancelled.
     */
    bool Ask(std::function<void()> fn) const;
    /**
     * The Folder/Drive Error message for a folder list element that is
     * neither a folder nor a drive, shown with parent on the window's thread;
     * the work waits for it (Ask).
     */
    bool AskFolderMissing(IMessages& messages, const QString& folder, QObject* parent) const;

    struct State;

private:
    friend class BackgroundTask;
    explicit TaskRun(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

/**
 * Long work of a window (a walk, a list, the details of many rows) on a
 * thread of its own, so the window stays responsive without running events
 * inside the work. One run at a time. The work gets its TaskRun and talks to
 * the window only through a WorkProgress the window shows (Start's show) and
 * the run's Post and Ask; Finished comes on the window's thread once the work
 * has returned.
 *
 * A run that is stopped (Cancel, or deleting the task) and has not returned
 * within kLeaveBehindMs is left behind: it is stuck in a system call, on a
 * network share that stopped answering, say, and may never return. Finished
 * comes at once (LeftBehind() tells the window to take nothing from the
 * run), the window may start the next run, and the thread ends on its own
 * whenever its call returns; its work must hold what it uses (shared
 * pointers, copies), never the window.
 */
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    static constexpr int kLeaveBehindMs = 50;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    /**
     * Starts work on a new thread; ignored while a run is going. show, when
     * given, runs on the task's thread every showEveryMs milliseconds while
     * the run goes (0: at every round of events) and once more when the work
     * has returned (or was left behind), right before Finished.
     */
    void Start(std::function<void(const TaskRun&)> work, std::function<void()> show = {},
               int showEveryMs = 15);
    /** Asks the running work to stop at its next step; leaves it behind if it does not return in time. */
    void Cancel();
    /** Whether the current (or last) run was asked to stop. */
    bool Cancelled() const;
    /** Whether the last run was left behind: what it wrote for the window is not to be read. */
    bool LeftBehind() const;

    /** Runs started and not yet finished, in the whole program (for tests). */
    static int Running();
    /** Threads of runs left behind that have not returned yet, in the whole program. */
    static int ThreadsLeftBehind();
    /**
     * Whether the thread of every run, left behind or not, has returned
     * within waitMs. Where one has not, the program must end without
     * destroying what a work may still use (std::_Exit).
     */
    static bool AllReturned(int waitMs);
    /**
     * Tests only: runs on the worker before every work, with the task's
     * objectName (e.g. to hold one kind of work back).
     */
    static void SetWorkerGate(std::function<void(const QString& task)> gate);

signals:
    void Finished();

private:
    void finish();
    void leaveBehind();

    QThread* m_thread = nullptr;
    QTimer* m_showTimer = nullptr;
    QTimer* m_leaveTimer = nullptr;
    std::function<void()> m_show;
    std::shared_ptr<TaskRun::State> m_run;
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
