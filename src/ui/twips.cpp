#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwipsPerInch = 1440.0;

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

Rect OuterRect(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return Rect{FromPixelsX(frame.x()), FromPixelsY(frame.y()), FromPixelsX(frame.width()),
                FromPixelsY(frame.height())};
}

void MoveOuter(QWidget* window, double left, double top)
{
    window->move(ToPixelsX(left), ToPixelsY(top));
}

void SetOuterRect(QWidget* window, const Rect& rect)
{
    const QRect frame = window->frameGeometry();
    const int frameWidth = frame.width() - window->width();
    const int frameHeight = frame.height() - window->height();
    window->move(ToPixelsX(rect.left), ToPixelsY(rect.top));
    window->resize(std::max(1, ToPixelsX(rect.width) - frameWidth),
                   std::max(1, ToPixelsY(rect.height) - frameHeight));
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
    const int pixels = window->frameGeometry().height() - window->height();
    return static_cast<int>(std::lround(FromPixelsY(pixels)));
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->frameGeometry().center()
                     + window->frameGeometry().topLeft());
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
