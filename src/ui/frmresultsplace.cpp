// The Results window's place: where it opens and how it follows its size changes.

#include "ui/frmresults.h"

#include "core/appstate.h"
#include "core/clearofmain.h"
#include "results/resultsplacement.h"
#include "ui/resultslist.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

using namespace ResultsGeometry;

namespace {
/** The least a Results window takes beside the main window: its header and a few rows. */
constexpr LeastSize kLeast{kMinimumWidth, kHeaderHeight + 1000};
} // namespace

void frmResults::placeOnLoad()
{
    const AppState& state = m_hub.state;
    const RememberedPlacement remembered{state.ResultsTop, state.ResultsLeft, state.ResultsWidth,
                                         state.ResultsHeight};
    TwipsRect main{0, 0, kDesignedWidth, kDesignedHeight};
    QWidget* mainWindow = m_hub.MainWindow();
    if (mainWindow)
        main = Twips::OuterRect(mainWindow);
    TwipsRect rect =
        InitialResultsRect(state.ResultsShownOnce, remembered, main, state.ResultCount);
    if (!mainWindow && !state.ResultsShownOnce)
        rect = TwipsRect{Twips::OuterRect(this).left, Twips::OuterRect(this).top, kDesignedWidth,
                         kDesignedHeight};
    // Never over the main window (a remembered place wins while it is clear
    // of it): beside it, else below or above it, else as small as the header
    // and a few rows allow. Where the compositor places the windows, it
    // keeps them apart.
    if (mainWindow && Twips::ProgramPlacesWindows())
        rect = ClearOfMain(rect, main, Twips::ScreenArea(), kLeast);
    // The frame is placed (the window manager frames the window only when it
    // shows), and the whole window is kept on the screen's available area.
    Twips::SetOuterRect(this, rect);
    // Framed, the window may have a frame of its own (a resize handle at its
    // foot): once, it is placed again with it.
    Twips::WhenFramed(this, [this] { Twips::KeepClearOf(this, m_hub.MainWindow(), kLeast); });
}

// ---------------------------------------------------------------- placement

void frmResults::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyResizeRules();
}

void frmResults::applyResizeRules()
{
    if (m_inResize || isMinimized() || isMaximized())
        return;
    m_inResize = true;
    AppState& state = m_hub.state;
    ResizeInput input;
    input.window = Twips::OuterRect(this);
    input.clientWidth = Twips::ClientWidth(this);
    input.clientHeight = Twips::ClientHeight(this);
    QWidget* mainWindow = m_hub.MainWindow();
    input.hasMain = mainWindow != nullptr;
    if (input.hasMain)
        input.main = Twips::OuterRect(mainWindow);
    input.screen = Twips::ScreenArea();
    RememberedPlacement remembered{state.ResultsTop, state.ResultsLeft, state.ResultsWidth,
                                   state.ResultsHeight};
    const ResizeOutcome out = ApplyResizeRules(input, remembered);
    state.ResultsTop = remembered.top;
    state.ResultsLeft = remembered.left;
    state.ResultsWidth = remembered.width;
    state.ResultsHeight = remembered.height;

    const QRect before = frameGeometry();
    const Twips::Rect wanted = out.window;
    if (Twips::ToPixelsX(wanted.left) != before.x() || Twips::ToPixelsY(wanted.top) != before.y()
        || Twips::ToPixelsX(wanted.width) != before.width()
        || Twips::ToPixelsY(wanted.height) != before.height())
        Twips::SetOuterRect(this, wanted);
    // The header as fitted to its texts: as designed, or higher for a large font.
    const LayoutStretch fitted = StretchOf(this);
    const int header = fitted.Y(Twips::ToPixelsY(kHeaderHeight));
    const int headerGrowth = fitted.ExtraY(Twips::ToPixelsY(kHeaderHeight));
    ListView1->setGeometry(0, header, Twips::ToPixelsX(out.listWidth),
                           std::max(0, Twips::ToPixelsY(std::max(0.0, out.listHeight)) - headerGrowth));
    reflowHeader(out.listWidth);
    imgBG->setGeometry(0, 0, Twips::ToPixelsX(out.stripWidth), header);
    Line1->setGeometry(0, fitted.Y(Twips::ToPixelsY(1185)), Twips::ToPixelsX(out.stripWidth),
                       Twips::ToPixelsY(30));
    m_inResize = false;
}
