#pragma once

#include "core/cancelflag.h"

#include <QObject>

#include <functional>
#include <memory>

class QThread;

/**
 * Long work of a window (a walk, a list, the details of many rows) on a
 * thread of its own, so the window stays responsive without running events
 * inside the work. One run at a time. The work gets the run's CancelFlag
 * and talks to the window only through Post and Ask; Finished comes on the
 * window's thread once the work has returned. Deleting the task cancels the
 * run and waits for its thread, so a closed window never outlives its work.
 */
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    /** Starts work on a new thread; ignored while a run is going. */
    void Start(std::function<void(const CancelFlag&)> work);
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
    std::shared_ptr<CancelFlag> m_cancel;
    bool m_running = false;
};
