/*
 * A small window that stays on top and tells the user that work is going on. Callers change its
 * texts while they work, and SetText and ShowNow paint at once instead of waiting for the event
 * loop. The count label belongs to no layout: SetText places it by hand against the caption. A
 * Stop button stays hidden until OfferStop shows it and widens the window.
 */
#include "ui/frmwait.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmWait::frmWait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"frmWait"_s);
    // Keeps the keyboard focus where it is when the window appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    QFont bold = font();
    bold.setBold(true);
    auto makeLabel = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setFont(bold);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    Label1 = makeLabel(u"Label1"_s, u"Processing..."_s);
    Label2 = makeLabel(u"Label2"_s, u"Please wait"_s);
    lblCount = makeLabel(u"lblCount"_s, QString());
    // Equal limits fix the width, so a longer or shorter detail text does not shift the layout.
    Label2->setMinimumWidth(280);
    Label2->setMaximumWidth(280);

    auto* icon = new QLabel(this);
    icon->setObjectName(u"imgIcon"_s);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    // lblCount sits in the gap Label1's text leaves between its two words.
    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(Label1);
    first->addStretch();
    auto* lines = new QVBoxLayout;
    lines->addLayout(first);
    lines->addWidget(Label2);
    cmdStop = new QPushButton(u"Stop"_s, this);
    cmdStop->setObjectName(u"cmdStop"_s);
    cmdStop->setFocusPolicy(Qt::NoFocus);
    // Hidden before the size is taken below, so that size has no room for it; OfferStop adds the
    // room.
    cmdStop->hide();
    connect(cmdStop, &QPushButton::clicked, this, &frmWait::StopClicked);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->addLayout(lines, 1);
    outer->addWidget(cmdStop);
    outer->addWidget(icon);
    lblCount->raise();
    // As designed, larger where a large desktop font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(360, 64)));
}

void frmWait::SetText(QLabel* label, const QString& text)
{
    label->setText(text);
    if (label == Label1 || label == lblCount) {
        // Against where Label1 stands once laid out, also before the window first shows.
        layout()->activate();
        // The count stands in the gap between the two words of Label1, centred;
        // when it is too wide for the gap, after the caption.
        const QString caption = Label1->text();
        const QFontMetrics metrics = Label1->fontMetrics();
        qsizetype gapStart = caption.indexOf(u' ');
        // Without a space the gap is empty, and the count always goes after the caption.
        if (gapStart < 0)
            gapStart = caption.size();
        qsizetype gapEnd = gapStart;
        while (gapEnd < caption.size() && caption.at(gapEnd) == u' ')
            ++gapEnd;
        const int left = metrics.horizontalAdvance(caption.left(gapStart));
        const int right = metrics.horizontalAdvance(caption.left(gapEnd));
        lblCount->adjustSize();
        // With a gap from 60 to 120, a count 30 wide needs 38 and starts at (60 + 120 - 30) / 2 =
        // 75. One 60 wide needs 68, more than the gap, and goes 8 pixels after the caption.
        const int x = lblCount->width() + 8 <= right - left
                          ? (left + right - lblCount->width()) / 2
                          : metrics.horizontalAdvance(caption) + 8;
        lblCount->move(Label1->x() + x, Label1->y() + (Label1->height() - lblCount->height()) / 2);
    }
    RepaintNow();
}

void frmWait::RepaintNow()
{
    if (isVisible())
        repaint();
}

void frmWait::OfferStop()
{
    // Asks isHidden() and not isVisible(): before the window is shown, a button already offered is
    // not yet visible, and a second call would widen the window again.
    if (!cmdStop->isHidden())
        return;
    cmdStop->show();
    setFixedSize(width() + cmdStop->sizeHint().width() + 8, height());
}

void frmWait::OfferStop(std::function<void()> onStop)
{
    OfferStop();
    // Each call adds a handler and keeps the earlier ones, so one click runs them all.
    connect(this, &frmWait::StopClicked, this, std::move(onStop));
}

void frmWait::SetDetail(const QString& text)
{
    // Does not paint at once, unlike SetText; the text appears with the next paint.
    Label2->setText(text);
}

void frmWait::ShowNow()
{
    show();
    RepaintNow();
}
