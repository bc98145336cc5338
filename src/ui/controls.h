#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QAbstractItemView;
class QCheckBox;
class QDropEvent;
class QKeyEvent;
class QPoint;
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

/** The keys that open a list's row menu: the Menu key and Shift+F10. */
bool IsRowMenuKey(const QKeyEvent* event);

/** Where a row menu opened by the keyboard stands: below the current row's start, or mid-list. */
QPoint RowMenuPoint(const QAbstractItemView* view);

/**
 * A picture check box's caption beside it: clicking the caption clicks the
 * box, and the box is announced with the caption's text.
 */
void LinkCaption(QLabel* caption, QCheckBox* box);

/**
 * A check box that gives a command rather than a setting: ticking it runs
 * command once, however it is ticked (a click, the keyboard's Space, an
 * assistive tool's toggle); the command unticks it again.
 */
void OnCommandTicked(QCheckBox* box, const std::function<void()>& command);
