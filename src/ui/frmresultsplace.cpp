// The Results window's place: where it opens and how it follows its size changes.

#include "ui/frmresults.h"

#include "core/appstate.h"
#include "core/clearofmain.h"
#include "results/resultsplacement.h"
#include "ui/resultslist.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>

using namespace ResultsGeometry;

void frmResults::placeOnLoad()
{
    const AppState& state = m_hub.state;
    const RememberedPlacement remembered{state.ResultsTop, state.ResultsLeft, state.ResultsWidth,
                                         state.ResultsHeight};
    TwipsRect main{0, 0, kDesignedWidth, kDesignedHeight};
    QWidget* mainWindow = m_hub.MainWindow();
    if (mainWindow && !Twips::PlaceKnown(mainWindow))
        mainWindow = nullptr; // its place is not known this moment: nothing to follow
    if (mainWindow)
        main = Twips::OuterRect(mainWindow);
    TwipsRect rect =
        InitialResultsRect(state.ResultsShownOnce, remembered, main, state.ResultCount);
    if (!mainWindow && !state.ResultsShownOnce)
        rect = TwipsRect{Twips::OuterRect(this).left, Twips::OuterRect(this).top, kDesignedWidth,
                         kDesignedHeight};
    // Never over the main window (a remembered place wins while it is clear
    // of it): beside it, else below or above it, else as small as the header
    // and a few rows allow.
    if (mainWindow)
        rect = ClearOfMain(rect, main, Twips::ScreenArea(), {kMinimumWidth, kHeaderHeight + 1000});
    // The frame is placed (the window manager frames the window only when it
    // shows), and the whole window is kept on the screen's available area.
    Twips::SetOuterRect(this, rect);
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
    if (mainWindow && !Twips::PlaceKnown(mainWindow))
        mainWindow = nullptr; // its place is not known this moment: nothing to follow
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
    Twips::Place(ListView1, 0, kHeaderHeight, out.listWidth, std::max(0.0, out.listHeight));
    reflowHeader(out.listWidth);
    Twips::Place(imgBG, 0, 0, out.stripWidth, kHeaderHeight);
    Twips::Place(Line1, 0, 1185, out.stripWidth, 30);
    m_inResize = false;
}

void frmResults::fitFrameOnScreen()
{
    // Placed before it was framed, the window was given the frame of another
    // window; its own (a resize handle at its foot) may reach past the screen's edge.
    if (!isVisible() || isMinimized() || isMaximized() || !screen())
        return;
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const int over = frame.bottom() - area.bottom();
    if (over > 0 && frame.top() >= area.top() && height() - over >= minimumHeight())
        resize(width(), height() - over);
}
