#pragma once

// Whether a window shows every text whole: each label, button, check box,
// text box and menu title fits the box the style draws its text in, and no
// control lies over another or past its window's edge.

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

namespace TextFaults {

inline QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

/** The widest line of text as the font draws it (mnemonic marks dropped where asked). */
inline int widthOf(const QFontMetrics& metrics, const QString& text, bool mnemonic)
{
    int widest = 0;
    for (QString line : text.split(u'\n')) {
        if (mnemonic)
            line = line.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

inline void fits(QStringList& faults, const QWidget* w, const QRect& content, const QString& text,
                 bool mnemonic)
{
    const QFontMetrics metrics = w->fontMetrics();
    const int lines = int(text.count(u'\n')) + 1;
    const int width = widthOf(metrics, text, mnemonic);
    const int height = lines == 1 ? metrics.height() : metrics.lineSpacing() * lines;
    if (width > content.width() || height > content.height())
        faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                      .arg(nameOf(w), text)
                      .arg(width)
                      .arg(height)
                      .arg(content.width())
                      .arg(content.height());
}

/** A frame drawn round others or a background picture: it may lie under them. */
inline bool underlay(const QWidget* w)
{
    if (w->metaObject() == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(w))
        return true;
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->hasScaledContents();
}

inline void textOf(QStringList& faults, const QWidget* w)
{
    QStyle* style = w->style();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->pixmap().isNull() || label->text().isEmpty())
            return;
        const QRect content = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        if (label->wordWrap()) {
            const QRect lines = label->fontMetrics().boundingRect(
                QRect(0, 0, content.width(), 1 << 20), int(label->alignment()) | Qt::TextWordWrap,
                label->text());
            // As high as the label's own wrapping of its lines asks; no word wider than the box.
            const int high = label->heightForWidth(label->width());
            if (high > label->height() || lines.width() > content.width())
                faults << QStringLiteral("%1: wrapped \"%2\" needs %3x%4, has %5x%6")
                              .arg(nameOf(w), label->text())
                              .arg(lines.width())
                              .arg(high)
                              .arg(content.width())
                              .arg(label->height());
            return;
        }
        fits(faults, w, content, label->text(), !label->buddy() ? false : true);
    } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        fits(faults, w, style->subElementRect(QStyle::SE_PushButtonContents, &option, button),
             button->text(), true);
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto element = qobject_cast<const QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                               : QStyle::SE_RadioButtonContents;
        fits(faults, w, style->subElementRect(element, &option, button), button->text(), true);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect content = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        if (content.height() < edit->fontMetrics().height())
            faults << QStringLiteral("%1: its line needs %2 high, has %3")
                          .arg(nameOf(w))
                          .arg(edit->fontMetrics().height())
                          .arg(content.height());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo);
        if (field.height() < combo->fontMetrics().height())
            faults << QStringLiteral("%1: its line needs %2 high, has %3")
                          .arg(nameOf(w))
                          .arg(combo->fontMetrics().height())
                          .arg(field.height());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        fits(faults, w, style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group),
             group->title(), true);
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
        for (QAction* action : bar->actions()) {
            if (!action->isVisible())
                continue;
            const QRect at = bar->actionGeometry(action);
            if (at.isEmpty() || !bar->rect().contains(at))
                faults << QStringLiteral("%1: menu \"%2\" not on the bar").arg(nameOf(w), action->text());
            else
                fits(faults, w, at, action->text(), true);
        }
    }
}

/** Whether a sibling shown above w covers it exactly (a key's button under its picture). */
inline bool coveredExactly(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent || w->isWindow())
        return false;
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings[i]);
        if (above && !above->isWindow() && above->isVisibleTo(parent) && above->geometry() == w->geometry())
            return true;
    }
    return false;
}

/** Where a control draws: a label its text alone (a count may stand in a caption's gap), else its box. */
inline QRect drawnRect(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || !label->pixmap().isNull() || label->wordWrap() || label->text().isEmpty())
        return w->geometry();
    const QSize text = label->fontMetrics().size(0, label->text());
    const QRect inside = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text,
                                             label->contentsRect());
    return inside.translated(label->pos());
}

/** Visible children of parent lying over one another or past parent's edge. */
inline void overlaps(QStringList& faults, const QWidget* parent)
{
    QList<const QWidget*> shown;
    for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisibleTo(parent) || underlay(w))
            continue;
        // A list may run on under the window's frame; its rows scroll.
        if (w->x() >= 0 && w->y() >= 0 && !parent->rect().contains(w->geometry())
            && !qobject_cast<const QAbstractScrollArea*>(w))
            faults << QStringLiteral("%1: past the edge of %2").arg(nameOf(w), nameOf(parent));
        shown.append(w);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            // One control in two layers (a key's button under its picture) is one control.
            if (shown[i]->geometry() != shown[j]->geometry()
                && drawnRect(shown[i]).intersects(drawnRect(shown[j])))
                faults << QStringLiteral("%1 over %2").arg(nameOf(shown[i]), nameOf(shown[j]));
        }
    }
}

/** Every text of window that does not show whole, every control over another; empty when none. */
inline QStringList Of(const QWidget* window)
{
    QStringList faults;
    QList<const QWidget*> todo{window};
    while (!todo.isEmpty()) {
        const QWidget* w = todo.takeFirst();
        // Hidden, covered or kept outside the window (a button for its access key alone): not seen.
        if (w != window && (!w->isVisibleTo(window) || coveredExactly(w)
                            || !w->parentWidget()->rect().intersects(w->geometry())))
            continue;
        textOf(faults, w);
        // A list's, a box's and a menu bar's insides are Qt's own.
        if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QMenuBar*>(w))
            continue;
        overlaps(faults, w);
        for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                todo.append(child);
        }
    }
    return faults;
}

} // namespace TextFaults
