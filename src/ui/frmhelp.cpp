/*
 * Shows help text one page at a time, with a link label that starts a mail. The constructor builds
 * the widgets, ties each topic button to its own page and opens the General page, so the text box
 * is never left blank at the start. Mouse moves and clicks for the link do not come through
 * signals: one event filter, set on the window and both labels, lights the link and opens the
 * mail.
 */
#include "ui/frmhelp.h"

#include "buildinfo.h"
#include "ui/helppages.h"
#include "ui/links.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmHelp::frmHelp(UiHub& hub, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_hub(hub)
{
    setObjectName(u"frmHelp"_s);
    setWindowTitle(u"Help"_s);
    m_hub.help = this;

    txtHelp = new QPlainTextEdit(this);
    txtHelp->setObjectName(u"txtHelp"_s);
    txtHelp->setAccessibleName(u"Help"_s);
    txtHelp->setReadOnly(true);
    // Always present, so the text width, and with it the wrapping, stays the same for short and
    // long pages.
    txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed black on white, whatever colours the desktop theme gives to text boxes.
    QPalette pal = txtHelp->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    txtHelp->setPalette(pal);

    const auto button = [this](const QString& name, const QString& caption, HelpTopic topic) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Otherwise a topic button with the focus would become the default, and Enter would no
        // longer close the window.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, topic] { ShowPage(topic); });
        return b;
    };
    cmdGeneral = button(u"cmdGeneral"_s, u"General"_s, HelpTopic::General);
    cmdSearching = button(u"cmdSearching"_s, u"Searching"_s, HelpTopic::Searching);
    cmdLists = button(u"cmdLists"_s, u"Lists"_s, HelpTopic::Lists);
    cmdFavorites = button(u"cmdFavorites"_s, u"Favorites"_s, HelpTopic::Favorites);
    cmdOptions = button(u"cmdOptions"_s, u"Options"_s, HelpTopic::Options);
    cmdTags = button(u"cmdTags"_s, u"Tags"_s, HelpTopic::Tags);

    Label1 = new QLabel(u"For more help, E-mail us at"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setMouseTracking(true);
    lblEmail = MakeLinkLabel(u"lblEmail"_s, QString::fromUtf8(BuildInfo::kSupportEmail), this);
    cmdOK = new QPushButton(u"&Close"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);

    auto* topics = new QHBoxLayout;
    for (QPushButton* b : {cmdGeneral, cmdSearching, cmdLists, cmdFavorites, cmdOptions, cmdTags})
        topics->addWidget(b);
    auto* mail = new QHBoxLayout;
    mail->addWidget(Label1);
    mail->addWidget(lblEmail);
    mail->addStretch();
    mail->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtHelp, 1);
    layout->addLayout(topics);
    layout->addLayout(mail);

    // Without tracking, moves arrive only while a mouse button is held, and the link would stay
    // lit after the pointer left it.
    setMouseTracking(true);
    for (QObject* o : {static_cast<QObject*>(this), static_cast<QObject*>(Label1),
                       static_cast<QObject*>(lblEmail)})
        o->installEventFilter(this);

    ShowPage(HelpTopic::General);
    resize(560, 420);
    Twips::CentreOnScreen(this);
}

void frmHelp::ShowPage(HelpTopic topic)
{
    txtHelp->setPlainText(HelpPage(topic).replace(u"\r\n"_s, u"\n"_s));
    txtHelp->moveCursor(QTextCursor::Start);
    txtHelp->verticalScrollBar()->setValue(0);
}

bool frmHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        SetLinkHot(lblEmail, watched == lblEmail);
        // A move the label ignored would go on to its parent: over lblEmail the link would be lit,
        // then put out at once when the same move reached the window.
        return watched != this; // the window does not see moves over its labels
    }
    if (watched == lblEmail && IsLeftClick(lblEmail, event)) {
        OpenFeedbackMail(m_hub);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
