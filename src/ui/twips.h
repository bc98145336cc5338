#pragma once

#include "core/twipsrect.h"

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
Rect OuterRect(const QWidget* window);
/** Moves a top-level window's outer top-left corner to (left, top) twips. */
void MoveOuter(QWidget* window, double left, double top);
/**
 * Gives a top-level window the outer rectangle rect (twips): its frame's
 * top-left corner at (left, top) and its outer size width x height, with the
 * frame as the window has it now.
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
/** Size of the available screen area in twips. */
double ScreenWidth();
double ScreenHeight();
} // namespace Twips
