#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class UiHub;

/**
 * Shows window in front, active, with the keyboard focus on focus (when
 * given): at once and again once the events waiting now have run, as a menu
 * that opened it (from the keyboard too) hands the activation back to its own
 * window as it closes.
 */
inline void ShowActive(QWidget* window, QWidget* focus = nullptr)
{
    const auto activate = [window, focus] {
        window->raise();
        window->activateWindow();
        if (focus && focus->isEnabled())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    };
    window->show();
    activate();
    QTimer::singleShot(0, window, activate);
}

/**
 * Shows the one window of kind W without waiting for it: the open one when
 * there is one (brought to the front), else a new one that deletes itself
 * when closed. W's constructor is W(UiHub&) and records itself in slot.
 */
template <class W>
W* ShowSingle(UiHub& hub, QPointer<W>& slot)
{
    if (!slot) {
        auto* window = new W(hub);
        window->setAttribute(Qt::WA_DeleteOnClose);
        slot = window;
    }
    W* window = slot.data();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
