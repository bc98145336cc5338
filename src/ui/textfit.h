#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>

class QWidget;

/**
 * How a fixed layout grew for its texts: extra pixels put in at places of
 * the designed layout (pixels, in the form's own coordinates). Whatever lies
 * at or after such a place moves by its extra, whatever spans it grows by it.
 * At the designed font there is none, and the layout is as designed.
 */
class LayoutStretch {
public:
    /** Puts extra pixels in at the designed x (or y) place at. */
    void InsertX(int at, int extra);
    void InsertY(int at, int extra);
    /** Where a designed x (or y) lies now. */
    int X(int designed) const;
    int Y(int designed) const;
    /** The designed rectangle now; a rigid one (a picture) moves and keeps its size. */
    QRect Map(const QRect& designed, bool rigid = false) const;
    /** How much higher the layout grew before the designed y. */
    int ExtraY(int designed) const { return Y(designed) - designed; }
    /** How much wider (higher) the whole layout grew. */
    int GrowthX() const;
    int GrowthY() const;
    bool IsIdentity() const { return m_x.empty() && m_y.empty(); }

private:
    std::map<int, int> m_x;
    std::map<int, int> m_y;
};

/** What a fixed layout is fitted to besides the texts its controls hold now. */
struct TextFitOptions {
    /** The widest usual text of a control whose text comes later ("Found 3001 songs matching"). */
    QHash<const QWidget*, QString> samples;
    /** A text box showing this many lines as designed: it keeps them whole at a larger font. */
    QHash<const QWidget*, int> lines;
    /** Controls lying under another (a key's button under its picture): they keep their size. */
    QList<const QWidget*> beneath;
    /** The least width of the whole layout, in pixels (a menu bar's). */
    int minWidth = 0;
};

/**
 * The least size (pixels) control needs to show text whole in its font and
 * style when it is width pixels wide; a side it sets nothing for is 0
 * (pictures, lists, frames). A word-wrapped label needs the height of its
 * lines at that width.
 */
QSize TextNeed(const QWidget* control, const QString& text, int width);

/**
 * Grows the fixed layout of form's child controls, which stand at their
 * designed geometry, where a text needs more room than its box gives: the box
 * grows to the right (by what it lacks and a space) or down (by what it
 * lacks), and what lies after it moves on (see LayoutStretch). The form's own
 * size stays: its caller sizes it (from GrowthX and GrowthY, say).
 * Returns the stretch, which the form keeps (StretchOf) for controls it moves
 * later.
 */
LayoutStretch FitToText(QWidget* form, const TextFitOptions& options = {});

/** The stretch FitToText gave form (none for a form never fitted). */
LayoutStretch StretchOf(const QWidget* form);

/**
 * font at the point size the design gives it (drawn for a 9 point desktop
 * font), in proportion to the desktop's font: as designed at 9 points.
 */
QFont DesignedFont(QFont font, double designedPoints);
