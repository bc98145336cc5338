#pragma once

#include "core/clearofmain.h"
#include "core/twipsrect.h"

#include <functional>

#include <QMargins>
#include <QRect>

class QWidget;

/**
 * Window geometry is reasoned about in twips (1440 per inch), converted with
 * the screen's logical DPI (96 DPI: 15 twips per pixel). All placement rules
 * go through these helpers.
 */
namespace Twips {
/** Twips per pixel horizontally and vertically for the primary screen. */
double PerPixelX();
double PerPixelY();
int ToPixelsX(double twips);
int ToPixelsY(double twips);
double FromPixelsX(int pixels);
double FromPixelsY(int pixels);

/** A rectangle in twips; for a top-level window, its outer rectangle (frame included). */
using Rect = TwipsRect;
/**
 * The frame around a top-level window's client area, in pixels: the window
 * manager's frame once it has framed the window; before that (a window not yet
 * shown, or shown but not framed yet) the frame another window of this
 * program has, or had last, since the window manager frames them alike.
 */
QMargins FrameMargins(const QWidget* window);
/** The outer rectangle: the client area with the frame the window has or will have. */
Rect OuterRect(const QWidget* window);
/**
 * Moves a top-level window's outer top-left corner to (left, top) twips, kept
 * so that the whole window lies on the screen's available area.
 */
void MoveOuter(QWidget* window, double left, double top);

/**
 * Gives a top-level window the outer rectangle rect (twips): its frame's
 * top-left corner at (left, top) and its outer size width x height, made
 * smaller and moved where needed to lie wholly on the screen's available area.
 */
void SetOuterRect(QWidget* window, const Rect& rect);
/**
 * Whether the program places its windows itself: not on Wayland, where the
 * compositor places them (and Qt reports them all at the screen's corner).
 */
bool ProgramPlacesWindows();
/**
 * Runs then once, queued, after the window manager has framed window (its
 * first paint): from then on its frame is the one it really has. A window is
 * placed before it is shown, with the frame of another window of its kind.
 */
void WhenFramed(QWidget* window, std::function<void()> then);
/**
 * Keeps a shown window wholly on the screen's available area and clear of
 * main (ClearOfMain, no smaller than least), with the frames both really
 * have; leaves it where it is when it already is, and always where the
 * program does not place its windows.
 */
void KeepClearOf(QWidget* window, const QWidget* main, LeastSize least);
/** Inner (client) size of a window, in twips. */
double ClientWidth(const QWidget* window);
double ClientHeight(const QWidget* window);
/** Places a child widget at (left, top) with the size width x height, all in twips. */
void Place(QWidget* widget, double left, double top, double width, double height);
/** Outer height minus client height, in twips, rounded to a whole number. */
int NonClientHeight(const QWidget* window);
/** Moves a top-level window into the middle of the screen's available area. */
void CentreOnScreen(QWidget* window);
/** The available screen area (without panels) in twips. */
Rect ScreenArea();
/** Size of the available screen area in twips. */
double ScreenWidth();
double ScreenHeight();
} // namespace Twips
