/*
 * Converts between twips and pixels at the primary screen's logical DPI and places top-level
 * windows by their outer rectangle, frame included. A placement adds FrameMargins to the client
 * geometry, is fitted in twips to ScreenArea, and goes through setOuterPixels, which takes the
 * margins off again; CentreOnScreen stays in pixels and does no fitting. A window without a frame
 * yet borrows margins from other windows or from g_lastFrame, so WhenFramed and KeepClearOf serve
 * to place it again once its real frame is known.
 */
#include "ui/twips.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwipsPerInch = 1440.0;

// Falls back to 96 without a screen or with a DPI of zero or less, so the divisions by it and by
// PerPixelX stay defined.
double dpiX()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
double dpiY()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

namespace Twips {

double PerPixelX() { return kTwipsPerInch / dpiX(); }
double PerPixelY() { return kTwipsPerInch / dpiY(); }
int ToPixelsX(double twips) { return static_cast<int>(std::lround(twips / PerPixelX())); }
int ToPixelsY(double twips) { return static_cast<int>(std::lround(twips / PerPixelY())); }
double FromPixelsX(int pixels) { return pixels * PerPixelX(); }
double FromPixelsY(int pixels) { return pixels * PerPixelY(); }

namespace {
/**
 * The frames last seen on framed windows of this program: of a window of a
 * fixed size, and of one the user can resize (a window manager may give that
 * a resize handle more).
 */
QMargins g_lastFrame[2];

bool resizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

QMargins marginsOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// A window just shown can report equal rectangles until it is framed; its margins would read as
// zero, so it does not count.
bool framed(const QWidget* window)
{
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

QRect pixelsOf(const Rect& rect)
{
    return QRect(ToPixelsX(rect.left), ToPixelsY(rect.top), ToPixelsX(rect.width),
                 ToPixelsY(rect.height));
}

/** Gives the window the outer rectangle outer (pixels), its client area inside the frame. */
void setOuterPixels(QWidget* window, const QRect& outer)
{
    const QMargins m = FrameMargins(window);
    // With margins of 4 left and right, an outer width of 400 leaves 392 for the client; an outer
    // width smaller than the frame still leaves 1.
    const QRect client(outer.left() + m.left(), outer.top() + m.top(),
                       std::max(1, outer.width() - m.left() - m.right()),
                       std::max(1, outer.height() - m.top() - m.bottom()));
    // The client area's place, which is where the window manager keeps it:
    // so the frame lands at outer whether or not the window is framed yet.
    // A move alone leaves a window its own size to take when it is shown.
    const bool sized = window->testAttribute(Qt::WA_Resized);
    // Compared before setGeometry, which changes the size and sets WA_Resized; left set, that
    // attribute would keep show() from giving the window its own size.
    const bool sameSize = client.size() == window->size();
    window->setGeometry(client);
    if (sameSize && !sized)
        window->setAttribute(Qt::WA_Resized, false);
}
} // namespace

QMargins FrameMargins(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return QMargins(); // the window manager leaves it as it is
    const int kind = resizable(window) ? 1 : 0;
    if (framed(window)) {
        g_lastFrame[kind] = marginsOf(window);
        return g_lastFrame[kind];
    }
    // Another framed window of the same kind tells best; else one of the other kind.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 accepts just windows of the same kind; if none is framed, the remembered margins
        // of that kind come before pass 1, which accepts either kind. What is found is stored
        // under the found window's kind, so a borrowed frame does not overwrite the entry of this
        // one.
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            if (other != window && !(other->windowFlags() & Qt::FramelessWindowHint)
                && framed(other) && (pass == 1 || resizable(other) == bool(kind))) {
                const QMargins margins = marginsOf(other);
                g_lastFrame[resizable(other) ? 1 : 0] = margins;
                return margins;
            }
        }
        if (pass == 0 && !g_lastFrame[kind].isNull())
            return g_lastFrame[kind];
    }
    return g_lastFrame[1 - kind];
}

Rect OuterRect(const QWidget* window)
{
    const QRect frame = window->geometry().marginsAdded(FrameMargins(window));
    return Rect{FromPixelsX(frame.x()), FromPixelsY(frame.y()), FromPixelsX(frame.width()),
                FromPixelsY(frame.height())};
}

void MoveOuter(QWidget* window, double left, double top)
{
    Rect outer = OuterRect(window);
    outer.left = left;
    outer.top = top;
    const Rect placed = FitWithin(outer, ScreenArea());
    // A plain move keeps the window's own pixel size; the size comes from placed just when fitting
    // made the rectangle smaller.
    QRect pixels = window->geometry().marginsAdded(FrameMargins(window));
    pixels.moveTopLeft(QPoint(ToPixelsX(placed.left), ToPixelsY(placed.top)));
    if (placed.width < outer.width || placed.height < outer.height)
        pixels = pixelsOf(placed);
    setOuterPixels(window, pixels);
}

void SetOuterRect(QWidget* window, const Rect& rect)
{
    setOuterPixels(window, pixelsOf(FitWithin(rect, ScreenArea())));
}

namespace {
/** Waits for a window's first paint, hands then on and goes. */
class FramedWatch : public QObject {
public:
    FramedWatch(QWidget* window, std::function<void()> then)
        : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter goes first, so a second paint cannot run then again. Queued, the call comes
        // after this paint has been handled, and is dropped if the window is destroyed before.
        // deleteLater is needed because the object is still inside its own eventFilter.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(watched, m_then, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};
} // namespace

bool ProgramPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

void WhenFramed(QWidget* window, std::function<void()> then)
{
    // The window owns the watcher as its parent; if it is destroyed without ever painting, then is
    // not run.
    new FramedWatch(window, std::move(then));
}

void KeepClearOf(QWidget* window, const QWidget* main, LeastSize least)
{
    if (!ProgramPlacesWindows() || !window->isVisible() || window->isMinimized()
        || window->isMaximized())
        return;
    const Rect now = OuterRect(window);
    const Rect placed = main && main->isVisible()
                            ? ClearOfMain(now, OuterRect(main), ScreenArea(), least)
                            : FitWithin(now, ScreenArea());
    // Compared in pixels, so a difference too small to show moves nothing: at 15 twips per pixel,
    // 1500 and 1504 are both pixel 100.
    if (pixelsOf(placed) != pixelsOf(now))
        SetOuterRect(window, placed);
}

double ClientWidth(const QWidget* window)
{
    return FromPixelsX(window->width());
}

double ClientHeight(const QWidget* window)
{
    return FromPixelsY(window->height());
}

void Place(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

int NonClientHeight(const QWidget* window)
{
    const QMargins m = FrameMargins(window);
    return static_cast<int>(std::lround(FromPixelsY(m.top() + m.bottom())));
}

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer = window->geometry().marginsAdded(FrameMargins(window));
    outer.moveCenter(screen->availableGeometry().center());
    setOuterPixels(window, outer);
}

Rect ScreenArea()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the area is 1024 x 768 pixels at 96 DPI, that is 15360 x 11520 twips;
    // ScreenWidth and ScreenHeight fall back to the same numbers.
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    return Rect{FromPixelsX(area.x()), FromPixelsY(area.y()), FromPixelsX(area.width()),
                FromPixelsY(area.height())};
}

double ScreenWidth()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return FromPixelsX(s ? s->availableGeometry().width() : 1024);
}

double ScreenHeight()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return FromPixelsY(s ? s->availableGeometry().height() : 768);
}

} // namespace Twips
