#pragma once

#include <QString>

class QEvent;
class QLabel;
class QWidget;
class UiHub;

/** A label that looks like a link: blue, underlined, with the hand cursor. */
QLabel* MakeLinkLabel(const QString& objectName, const QString& text, QWidget* parent);

/** Red while the mouse is on a link, blue otherwise. */
void SetLinkHot(QLabel* link, bool hot);
/** True when the link shows red. */
bool IsLinkHot(const QLabel* link);

/** True for the end of a left-button click inside the widget the event is for. */
bool IsLeftClick(const QWidget* widget, const QEvent* event);

/**
 * The e-mail link: a beep, then a new message to the support address in the
 * user's mail program, subject "Songhound - Version  x.y.z".
 */
void OpenFeedbackMail(UiHub& hub);
