#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Controls as the windows make them: each carries its name as its objectName.

/** A label showing text as plain text (never as rich text), child of parent. */
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text);

/** A push button that does not become the default button by taking the focus. */
QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& text);
