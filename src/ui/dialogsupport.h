#pragma once

#include <QPointer>
#include <QWidget>

class UiHub;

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
