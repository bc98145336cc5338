#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QDropEvent;
class QMimeData;
class QLabel;
class QPushButton;
class QWidget;

// Controls as the windows make them: each carries its name as its objectName.

/** A label showing text as plain text (never as rich text), child of parent. */
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text);

/** A plain frame or line for decoration: it lets mouse clicks through to what lies below. */
QFrame* NamedFrame(QWidget* parent, const QString& name, QFrame::Shape shape);

/**
 * Accepts a drag or a drop of files as a copy, never as a move: the program
 * only reads what is dropped, and the source must keep its file.
 */
void AcceptAsCopy(QDropEvent* event);

/** Drags what make gives out of source, offering it for copying only; no drag when it gives null. */
void StartCopyDrag(QWidget* source, const std::function<QMimeData*()>& make);

/** A push button that does not become the default button by taking the focus. */
QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& text);
