/*
 * Makes ordinary labels look and react like links, and opens the feedback mail. A link has no flag
 * for its hot state: the text colour is the state, set by SetLinkHot and read back from the
 * palette by IsLinkHot.
 */
#include "ui/links.h"

#include "core/seams.h"
#include "core/version.h"
#include "ui/schemeapplier.h"
#include "ui/uihub.h"

#include <QLabel>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkRed(255, 0, 0);
} // namespace

QLabel* MakeLinkLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* link = new QLabel(text, parent);
    link->setObjectName(objectName);
    link->setTextFormat(Qt::PlainText);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    link->setCursor(Qt::PointingHandCursor);
    // Without tracking, move events would reach the label only while a button is held down.
    link->setMouseTracking(true);
    // The link's own colour, also on a panel whose role would otherwise pick the text colour.
    link->setForegroundRole(QPalette::WindowText);
    SetLinkHot(link, false);
    return link;
}

void SetLinkHot(QLabel* link, bool hot)
{
    SetForeground(link, hot ? kLinkRed : kLinkBlue);
}

bool IsLinkHot(const QLabel* link)
{
    return link->palette().color(QPalette::WindowText) == kLinkRed;
}

// The type is checked first because the cast holds only for mouse events. A release outside the
// widget's rectangle does not count, so dragging off a link cancels the click.
bool IsLeftClick(const QWidget* widget, const QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

void OpenFeedbackMail(UiHub& hub)
{
    hub.seams.beep.Beep();
    hub.seams.shell.ShellOpen(u"open"_s, FeedbackMailto());
}
