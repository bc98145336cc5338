/*
 * A modal dialog built entirely in its constructor: widgets first, then the layouts, then mouse
 * tracking and event filters, and last the size, which depends on all the texts. The dialog
 * filters its own events and those of the panel, the links and the legal text, so link colours and
 * link clicks are handled in one place, eventFilter. ShowModal is the whole life of one such
 * window, from creation to closing.
 */
#include "ui/frmabout.h"

#include "buildinfo.h"
#include "core/seams.h"
#include "core/version.h"
#include "ui/links.h"
#include "ui/pictures.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmAbout::frmAbout(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"About Songhound"_s);
    setModal(true);

    Picture3 = new QLabel(this);
    Picture3->setObjectName(u"Picture3"_s);
    Picture3->setPixmap(ProgramPicture(QString::fromLatin1(Pictures::kEmblem)));
    Picture1 = new QLabel(this);
    Picture1->setObjectName(u"Picture1"_s);
    Picture1->setPixmap(ProductIcon().pixmap(48, 48));

    lblHelp1 = new QLabel(u"Made by Wexmoor Software"_s, this);
    lblHelp1->setObjectName(u"lblHelp1"_s);
    lblHelp1->setAlignment(Qt::AlignCenter);
    QFont big = lblHelp1->font();
    big.setUnderline(true);
    // Scaled from the label's own font, so it follows the user's setting: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblHelp1->setFont(big);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(u"Shape1"_s);
    Shape1->setAutoFillBackground(true);
    Shape1->setBackgroundRole(QPalette::Button);
    Shape1->setFrameShape(QFrame::StyledPanel);

    lblHyperlink =
        MakeLinkLabel(u"lblHyperlink"_s, QString::fromUtf8(BuildInfo::kHomePage), Shape1);
    Label3 = new QLabel(u"Email"_s, Shape1);
    Label3->setObjectName(u"Label3"_s);
    lblEmail = MakeLinkLabel(u"lblEmail"_s, QString::fromUtf8(BuildInfo::kSupportEmail), Shape1);
    lblHelp4 = new QLabel(u"Version  "_s + VersionText(), Shape1);
    lblHelp4->setObjectName(u"lblHelp4"_s);

    lblLegal = new QLabel(u"Songhound is provided as it is, without any warranty. "
                          u"Your songs remain the work of their makers: play and share only "
                          u"music that you have the right to."_s,
                          this);
    lblLegal->setObjectName(u"lblLegal"_s);
    lblLegal->setWordWrap(true);
    lblLegal->setMouseTracking(true);

    cmdAboutOK = new QPushButton(u"&OK"_s, this);
    cmdAboutOK->setObjectName(u"cmdAboutOK"_s);
    cmdAboutOK->setDefault(true);
    connect(cmdAboutOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(Picture3, 0, Qt::AlignTop);
    top->addWidget(lblHelp1, 1);
    top->addWidget(Picture1, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout(Shape1);
    lines->addWidget(lblHyperlink, 0, Qt::AlignHCenter);
    auto* mail = new QHBoxLayout;
    // Equal stretches on both sides keep the caption and its address together in the middle.
    mail->addStretch();
    mail->addWidget(Label3);
    mail->addWidget(lblEmail);
    mail->addStretch();
    lines->addLayout(mail);
    lines->addWidget(lblHelp4, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAboutOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Shape1);
    layout->addWidget(lblLegal);
    layout->addLayout(buttons);

    // Without tracking, a widget gets mouse moves only while a button is held, and the links would
    // not change colour on hovering.
    setMouseTracking(true);
    Shape1->setMouseTracking(true);
    // The labels take filters of their own because leaving a link for the legal text must also
    // turn it blue again. This has to come after the widgets exist.
    for (QObject* o : {static_cast<QObject*>(this), static_cast<QObject*>(Shape1),
                       static_cast<QObject*>(lblHyperlink), static_cast<QObject*>(lblEmail),
                       static_cast<QObject*>(lblLegal)})
        o->installEventFilter(this);

    adjustSize();
    // As high as its wrapped lines need at its width, whatever the font.
    const int width = std::max(this->width(), 420);
    // Wrapped text needs more height the narrower it is, so the width is settled first. With a
    // suggested width of 380, 420 is used and the height asked for 420; the larger of that and the
    // current height wins, so nothing is cut off.
    resize(width, std::max(height(), heightForWidth(width)));
}

void frmAbout::ShowModal(UiHub& hub, QWidget* parent)
{
    // The dialog lives on the stack and exec returns only when it is closed, so it is destroyed as
    // this method ends.
    frmAbout about(hub, parent);
    hub.about = &about; // closed with the others when the program ends
    // With a parent, Qt places the dialog over it; without one there is nothing to go by but the
    // screen.
    if (!parent)
        Twips::CentreOnScreen(&about);
    about.exec();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // On one link: that one red, the other blue. On the background: both blue.
        SetLinkHot(lblHyperlink, watched == lblHyperlink);
        SetLinkHot(lblEmail, watched == lblEmail);
        // Moves over the child widgets end here. Passed on, a move over a link could rise to the
        // dialog, whose own turn through this filter would make the link blue again. The dialog's
        // own moves go on as usual.
        return watched != this;
    }
    // The click is tested against the label it happened on, and a handled one is consumed;
    // whatever is left goes to QDialog.
    if (watched == lblHyperlink && IsLeftClick(lblHyperlink, event)) {
        m_hub.seams.shell.ShellOpen(u"open"_s, QString::fromUtf8(BuildInfo::kHomePage));
        return true;
    }
    if (watched == lblEmail && IsLeftClick(lblEmail, event)) {
        OpenFeedbackMail(m_hub);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
