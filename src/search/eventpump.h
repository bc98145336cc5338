#pragma once

#include <QElapsedTimer>

/**
 * Lets pending events run (QCoreApplication::processEvents), but at most once
 * every interval, so that a long walk stays responsive (Stop, repainting)
 * without spending its time in the event loop.
 */
class EventPump {
public:
    explicit EventPump(int intervalMs = 15);
    /** Runs pending events when the interval has passed since the last run. */
    void Pump();
    /** Runs pending events now. */
    void PumpNow();

private:
    QElapsedTimer m_clock;
    qint64 m_intervalMs;
};
