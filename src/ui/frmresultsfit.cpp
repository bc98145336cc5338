// The Results window fitted to what it shows: the header's boxes to their
// texts at the desktop's font, the columns to their headers and usual values.

#include "ui/frmresults.h"

#include "mp3/moduletag.h"
#include "results/resultrows.h"
#include "results/resultsplacement.h"
#include "ui/resultslist.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>

#include "ui/picturebutton.h"

using namespace Qt::StringLiterals;
using namespace ResultsGeometry;

void frmResults::fitHeader()
{
    // As designed where the texts fit; wider or higher where a large desktop
    // font needs it, the window's least width with it. The match count's
    // widest usual text stands for the texts to come.
    TextFitOptions options;
    const QString found = FoundMatchesText(99999);
    const QString remaining = RemainingMatchesText(3001); // the rows shown, at most 3001
    const QFontMetrics metrics = lblMatches->fontMetrics();
    const QString widest =
        metrics.horizontalAdvance(found) >= metrics.horizontalAdvance(remaining) ? found : remaining;
    options.samples.insert(lblMatches, widest);
    options.samples.insert(lblsearch, widest);
    options.beneath = {cmdExit, cmdClose, cmdPlayAll, cmdRandom};
    const LayoutStretch fitted = FitToText(this, options);
    if (fitted.GrowthX() > 0)
        setMinimumWidth(fitted.X(Twips::ToPixelsX(kDesignedWidth)));
}

void frmResults::reflowHeader(double clientWidth)
{
    // The buttons at the right keep to the right edge, the title and the
    // match labels keep to the middle; those at the left stay. In pixels of
    // the header as fitted to its texts.
    const LayoutStretch fitted = StretchOf(this);
    const int designed = fitted.X(Twips::ToPixelsX(kDesignedWidth));
    const int toRight = std::max(Twips::ToPixelsX(clientWidth), designed) - designed;
    const int toMiddle = (toRight + 1) / 2;
    const auto shift = [&fitted](QWidget* w, int designedLeft, int by) {
        w->move(fitted.X(Twips::ToPixelsX(designedLeft)) + by, w->y());
    };
    shift(picClose, 5820, toRight);
    shift(picRandom, 5820, toRight);
    shift(picPlayAll, 5100, toRight);
    cmdExit->setGeometry(picExit->geometry());
    cmdClose->setGeometry(picClose->geometry());
    cmdRandom->setGeometry(picRandom->geometry());
    cmdPlayAll->setGeometry(picPlayAll->geometry());
    shift(lblTitle, 1560, toMiddle);
    shift(Shape1, 1560, toMiddle);
    shift(lblMatches, 1620, toMiddle);
    shift(lblsearch, 1620, toMiddle);
}

void frmResults::fitColumns()
{
    // Each column is at least as wide as its designed width, its header and
    // its widest usual value in the list's font: "Yes", "00:00:00",
    // "9,999 KB", the longest genre name.
    m_fittingColumns = true;
    const QList<int>& remembered = m_hub.resultColumnWidths;
    if (remembered.size() == ResultColumns::Count) {
        for (int c = 0; c < ResultColumns::Count; ++c)
            ListView1->setColumnWidth(c, remembered[c]);
        m_fittingColumns = false;
        return;
    }
    QString longestGenre;
    for (const QString& genre : Genres()) {
        if (genre.size() > longestGenre.size())
            longestGenre = genre;
    }
    QString usual[ResultColumns::Count];
    usual[ResultColumns::Play] = u"Yes"_s;
    usual[ResultColumns::Length] = u"00:00:00"_s;
    usual[ResultColumns::Size] = QLocale().toString(qlonglong(9999)) + u" KB"_s;
    usual[ResultColumns::Genre] = longestGenre;
    const QFontMetrics metrics(ListView1->font());
    // The cell's own margins: the focus frame's on both sides and a little air.
    const int margins =
        2 * (ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1)
        + 6;
    QHeaderView* header = ListView1->header();
    // Each header with room for the sort arrow, which a click on any of them
    // shows later: the arrow never lies over a header's text ("lay" for Play).
    const bool arrowShown = header->isSortIndicatorShown();
    header->setSortIndicatorShown(true);
    for (int c = 0; c < ResultColumns::Count; ++c) {
        int width = Twips::ToPixelsX(ResultColumns::kColumns[c].widthTwips);
        width = std::max(width, header->sectionSizeHint(c));
        if (!usual[c].isEmpty())
            width = std::max(width, metrics.horizontalAdvance(usual[c]) + margins);
        ListView1->setColumnWidth(c, width);
    }
    header->setSortIndicatorShown(arrowShown);
    m_fittingColumns = false;
}
