#pragma once

#include <QElapsedTimer>

#include <functional>

/**
 * Lets pending events run (QCoreApplication::processEvents), but at most once
 * every interval, so that a long walk stays responsive (Stop, repainting)
 * without spending its time in the event loop.
 */
class EventPump {
public:
    /** beforeEvents runs right before each processEvents (e.g. to show progress). */
    explicit EventPump(int intervalMs = 15, std::function<void()> beforeEvents = {});
    /** Runs pending events when the interval has passed since the last run. */
    void Pump();
    /** Runs pending events now. */
    void PumpNow();

private:
    QElapsedTimer m_clock;
    qint64 m_intervalMs;
    std::function<void()> m_beforeEvents;
};
