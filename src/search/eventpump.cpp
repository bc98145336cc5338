#include "search/eventpump.h"

#include <QCoreApplication>

EventPump::EventPump(int intervalMs) : m_intervalMs(intervalMs)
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
    QCoreApplication::processEvents();
    m_clock.restart();
}
