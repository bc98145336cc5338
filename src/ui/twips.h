#pragma once

#include "core/twipsrect.h"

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
 * Whether Qt knows where window stands: not so for a moment after a window
 * shown again at a place of the program's own is framed, when Qt reports its
 * client area at the screen's corner, where a frame would leave no room for it.
 */
bool PlaceKnown(const QWidget* window);
/**
 * Gives a top-level window the outer rectangle rect (twips): its frame's
 * top-left corner at (left, top) and its outer size width x height, made
 * smaller and moved where needed to lie wholly on the screen's available area.
 */
void SetOuterRect(QWidget* window, const Rect& rect);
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
