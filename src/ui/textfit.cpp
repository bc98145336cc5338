#include "ui/textfit.h"

#include "ui/picturebutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace {

/** The desktop font's size the fixed layouts were drawn for. */
constexpr double kDesignedDesktopPoints = 9;

/**
 * The desktop font's point size; the designed one for a font sized in
 * pixels, which has none: the layouts stay as designed then.
 */
double desktopPoints()
{
    const double points = QApplication::font().pointSizeF();
    return points > 0 ? points : kDesignedDesktopPoints;
}

/** A fit never takes more rounds than this (each round grows at least one box). */
constexpr int kMostRounds = 64;

int shifted(const std::map<int, int>& places, int designed)
{
    int extra = 0;
    for (auto it = places.cbegin(); it != places.cend() && it->first <= designed; ++it)
        extra += it->second;
    return designed + extra;
}

int total(const std::map<int, int>& places)
{
    int sum = 0;
    for (const auto& place : places)
        sum += place.second;
    return sum;
}

void insert(std::map<int, int>& places, int at, int extra)
{
    if (extra > 0)
        places[at] += extra;
}

/** The text a control shows (its mnemonic marks included). */
QString shownText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    return QString();
}

/**
 * A picture keeps its size: a picture button, a label showing a picture. (A
 * check box beside its caption grows with the caption's row, so that its
 * box stays level with the caption's text.)
 */
bool rigid(const QWidget* w)
{
    if (qobject_cast<const PictureButton*>(w))
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->pixmap().isNull() && !label->hasScaledContents();
    return false;
}

/** A frame drawn round others, or a background picture: it holds nothing of its own. */
bool container(const QWidget* w)
{
    if (w->metaObject() == &QFrame::staticMetaObject)
        return true;
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->hasScaledContents();
}

/** The height of a one-line text box: its line, a pixel above and below, its frame. */
int editHeight(const QWidget* w)
{
    const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    return w->fontMetrics().height() + 2 + 2 * frame;
}

/** How much higher each line of w's text is than at the designed desktop font. */
int lineGrowth(const QWidget* w)
{
    QFont designed = w->font();
    if (designed.pointSizeF() <= 0)
        return 0; // sized in pixels: it keeps its size whatever the desktop's
    designed.setPointSizeF(designed.pointSizeF() * kDesignedDesktopPoints / desktopPoints());
    return std::max(0, w->fontMetrics().lineSpacing() - QFontMetrics(designed).lineSpacing());
}

struct Box {
    QWidget* widget;
    QRect designed;
    bool rigid;
    bool content;
    QString text;
};

class StretchHolder final : public QObject {
public:
    StretchHolder(QWidget* form, const LayoutStretch& stretch) : QObject(form), stretch(stretch)
    {
        setObjectName(QStringLiteral("layoutStretch"));
    }
    LayoutStretch stretch;
};

StretchHolder* holderOf(const QObject* form)
{
    for (QObject* child : form->children()) {
        if (auto* holder = dynamic_cast<StretchHolder*>(child))
            return holder;
    }
    return nullptr;
}

} // namespace

void LayoutStretch::InsertX(int at, int extra) { insert(m_x, at, extra); }
void LayoutStretch::InsertY(int at, int extra) { insert(m_y, at, extra); }
int LayoutStretch::X(int designed) const { return shifted(m_x, designed); }
int LayoutStretch::Y(int designed) const { return shifted(m_y, designed); }

int LayoutStretch::GrowthX() const { return total(m_x); }
int LayoutStretch::GrowthY() const { return total(m_y); }

QRect LayoutStretch::Map(const QRect& designed, bool rigid) const
{
    const int left = X(designed.x());
    const int top = Y(designed.y());
    if (rigid)
        return QRect(left, top, designed.width(), designed.height());
    return QRect(left, top, X(designed.x() + designed.width()) - left,
                 Y(designed.y() + designed.height()) - top);
}

QSize TextNeed(const QWidget* control, const QString& text, int width)
{
    const QFontMetrics metrics = control->fontMetrics();
    QStyle* style = control->style();
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control))
        return QSize(0, editHeight(control));
    if (text.isEmpty())
        return QSize();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (!label->pixmap().isNull())
            return QSize();
        const QMargins m = label->contentsMargins();
        const int padX = m.left() + m.right() + 2 * label->margin();
        const int padY = m.top() + m.bottom() + 2 * label->margin();
        if (label->wordWrap()) {
            const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(1, width - padX), 1 << 20),
                                                     int(label->alignment()) | Qt::TextWordWrap, text);
            return QSize(0, lines.height() + padY);
        }
        const QSize size = metrics.size(0, text);
        return QSize(size.width() + padX, size.height() + padY);
    }
    const QSize textSize = metrics.size(Qt::TextShowMnemonic, text);
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->autoDefault() || button->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        // The style's least width for any button with a text is left out: the
        // design sets the width, the text only ever widens it.
        return style->sizeFromContents(QStyle::CT_PushButton, &option, textSize, button);
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(control);
        option.text = text;
        const auto type = qobject_cast<const QCheckBox*>(control) ? QStyle::CT_CheckBox
                                                                  : QStyle::CT_RadioButton;
        return style->sizeFromContents(type, &option, textSize, control);
    }
    return QSize();
}

LayoutStretch FitToText(QWidget* form, const TextFitOptions& options)
{
    QList<Box> boxes;
    int contentRight = 0;
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A control kept outside the visible area (a button for its access key alone) is left there.
        if (w->isWindow() || w->width() <= 0 || w->height() <= 0 || w->x() < 0 || w->y() < 0)
            continue;
        Box box{w, w->geometry(), rigid(w) || options.beneath.contains(w), !container(w),
                options.samples.value(w, shownText(w))};
        if (box.content)
            contentRight = std::max(contentRight, box.designed.x() + box.designed.width());
        boxes.append(box);
    }
    LayoutStretch stretch;
    // Grows each box across (or down) by what its text lacks, until none lacks room.
    const auto grow = [&](bool across) {
        for (int round = 0; round < kMostRounds; ++round) {
            bool grew = false;
            for (const Box& box : std::as_const(boxes)) {
                if (box.rigid)
                    continue;
                const QRect now = stretch.Map(box.designed);
                QSize need = TextNeed(box.widget, box.text, now.width());
                if (const int lines = options.lines.value(box.widget); lines > 0)
                    need.setHeight(std::max(need.height(),
                                            box.designed.height() + lines * lineGrowth(box.widget)));
                const int lacking = across ? need.width() - now.width() : need.height() - now.height();
                if (lacking <= 0)
                    continue;
                // A box grown across keeps a space's room after its text, as the design leaves.
                if (across)
                    stretch.InsertX(box.designed.x() + box.designed.width(),
                                    lacking + box.widget->fontMetrics().horizontalAdvance(u' '));
                else
                    stretch.InsertY(box.designed.y() + box.designed.height(), lacking);
                grew = true;
            }
            if (!grew)
                return;
        }
    };
    // Widths first: a word-wrapped label's height depends on its width.
    grow(true);
    const int designedWidth = std::max(form->width(), contentRight);
    if (options.minWidth > stretch.X(designedWidth))
        stretch.InsertX(std::min(contentRight, designedWidth), options.minWidth - stretch.X(designedWidth));
    grow(false);
    for (const Box& box : std::as_const(boxes))
        box.widget->setGeometry(stretch.Map(box.designed, box.rigid));
    if (auto* kept = holderOf(form))
        kept->stretch = stretch;
    else
        new StretchHolder(form, stretch);
    return stretch;
}

LayoutStretch StretchOf(const QWidget* form)
{
    if (!form)
        return {};
    const StretchHolder* kept = holderOf(form);
    return kept ? kept->stretch : LayoutStretch();
}

QFont DesignedFont(QFont font, double designedPoints)
{
    font.setPointSizeF(designedPoints * desktopPoints() / kDesignedDesktopPoints);
    return font;
}
