#pragma once

#include "appearance/schemecolor.h"

#include <QColor>
#include <QStringList>

class QLabel;
class QMimeData;
class QWidget;
struct AppState;
class UiHub;

namespace ModuleSchemes {
struct MainLook;
}

/** The Qt colour of a program colour (red in the low byte). */
QColor ToQColor(SchemeColor color);

/**
 * Puts a computed look on the main window, finding its controls by objectName
 * (a control that is not there is skipped). The background image imgBG lies
 * behind the other controls in its parent, whose size is the inner area.
 * A large picture of the user's is read from its small copy in
 * pictureCacheFolder when there is one (see LoadPictureFile).
 */
void ApplyMainLook(QWidget* main, const ModuleSchemes::MainLook& look,
                   const QString& pictureCacheFolder = {});

/** Reads the stored scheme, publishes its values and puts it on the main window (when loaded). */
void ApplyScheme(UiHub& hub);

/** Text colour of the main window's labels (lblEnter, lblAuto, lblFav, the folder labels, lblTitle). */
void SetMainLabelColor(QWidget* main, SchemeColor color);
/** Back colour of the main window's picture buttons; picStop only when includeStop. */
void SetMainButtonColor(QWidget* main, SchemeColor color, bool includeStop);

/** Text colour of labels, border colour of frames and lines. */
void SetForeground(QWidget* widget, const QColor& color);
/** Back colour of a picture button or a window. */
void SetBackground(QWidget* widget, const QColor& color);

/**
 * The colours a window that follows the scheme takes when it opens (Results,
 * Favorites): with CurrentScheme numerically 1, 4 or 6 its background image
 * shows the main window's background picture (otherwise none, and the image is
 * hidden); its labels and frames take SchemeLabelColor as text and border
 * colour, its picture buttons SchemeButtonColor as back colour. A colour text
 * that does not convert leaves the colours the window has.
 */
void ApplyFollowerScheme(const UiHub& hub, QLabel* background,
                         const QList<QWidget*>& labelsAndFrames, const QList<QWidget*>& buttons);

/**
 * A drop on the main window: the first file of the drop becomes the custom
 * background picture when it loads as one (a name ending in "mp3" is ignored;
 * any other file that is no picture gets the "Invalid Picture" message).
 * True when the drop carried files.
 */
bool DropPictureOnMain(UiHub& hub, const QMimeData* data);

/** The double-click on the background: the search box moves between its two heights. */
void ToggleSearchBoxHeight(UiHub& hub);
