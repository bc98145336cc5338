#pragma once

#include <QString>

#include <functional>

class QWidget;

/**
 * The progress window as the windows that report long work see it. The hub
 * makes it (UiHub::NewProgress) and closes it (UiHub::CloseProgress); no
 * window needs to know the progress window's own class.
 */
class Progress {
public:
    virtual ~Progress() = default;
    /** The window itself: to place it, show it or hold back input elsewhere. */
    virtual QWidget* Window() = 0;
    /** The first line, repainted at once. */
    virtual void SetCaption(const QString& text) = 0;
    /** The second line (a folder being read, say). */
    virtual void SetDetail(const QString& text) = 0;
    /** The count in the gap of the first line, repainted at once. */
    virtual void SetCount(const QString& text) = 0;
    /** Shows a Stop button; a click calls onStop. */
    virtual void OfferStop(std::function<void()> onStop) = 0;
    /** Shows the window and paints it now. */
    virtual void ShowNow() = 0;
};
