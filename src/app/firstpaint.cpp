#include "app/firstpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
/** Watches the whole application for the first paint of the window or its children. */
class FirstPaintExit : public QObject
{
public:
    explicit FirstPaintExit(QObject* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && belongsToWindow(watched)) {
            m_seen = true;
            // The paint returns first; the window's backing store is flushed
            // before the event loop runs the timer.
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool belongsToWindow(const QObject* object) const
    {
        for (; object; object = object->parent())
            if (object == m_window)
                return true;
        return false;
    }

    QObject* m_window;
    bool m_seen = false;
};
} // namespace

void ExitAfterFirstPaintIfAsked(QObject* window)
{
    if (qEnvironmentVariable("SONGHOUND_EXIT_AFTER_SHOWN") != QLatin1String("1"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintExit(window));
}
