#include "ui/frmresults.h"

#include "core/appstate.h"
#include "ui/frmmain.h"
#include "ui/twips.h"
#include "ui/uicontext.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmResults::frmResults(UiContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context)
{
    setObjectName(u"frmResults"_s);
    setWindowTitle(u"Results"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    m_context.results = this;

    lblMatches = new QLabel(this);
    lblMatches->setObjectName(u"lblMatches"_s);
    lblsearch = new QLabel(this);
    lblsearch->setObjectName(u"lblsearch"_s);
    lblsearch->setTextFormat(Qt::PlainText);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setUniformItemSizes(true);
    for (QLabel* label : {lblMatches, lblsearch}) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setAlignment(Qt::AlignCenter);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMatches);
    layout->addWidget(lblsearch);
    layout->addWidget(ListView1, 1);

    resize(Twips::ToPixelsX(6615), Twips::ToPixelsY(5760));
    if (m_context.main) {
        const Twips::Rect main = Twips::OuterRect(m_context.main);
        Twips::MoveOuter(this, main.left + main.width, main.top);
    }
    RefreshResultsForm();
}

frmResults::~frmResults() = default;

void frmResults::RefreshResultsForm()
{
    const AppState& state = m_context.state;
    lblMatches->setText(u"Found %1 songs matching"_s.arg(state.ResultCount));
    lblsearch->setText(state.SearchText);
    ListView1->clear();
    const qsizetype rows = std::min<qsizetype>(state.ResultPaths.size(), kMaxRows);
    QStringList shown = state.ResultPaths.mid(0, rows);
    ListView1->addItems(shown);
}
