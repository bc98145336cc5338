/*
 * Runs pending Qt events from inside long work, at a pace set by a clock that starts on
 * construction.
 */
#include "search/eventpump.h"

#include <QCoreApplication>

EventPump::EventPump(int intervalMs, std::function<void()> beforeEvents)
    : m_intervalMs(intervalMs), m_beforeEvents(std::move(beforeEvents))
{
    m_clock.start();
}

void EventPump::Pump()
{
    if (m_clock.elapsed() < m_intervalMs)
        return;
    PumpNow();
}

void EventPump::PumpNow()
{
    if (m_beforeEvents)
        m_beforeEvents();
    QCoreApplication::processEvents();
    // Restarted after the events, so the time they took does not count towards the next interval.
    m_clock.restart();
}
