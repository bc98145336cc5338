/*
 * Puts a scheme's look on live widgets. ApplyScheme has ModuleSchemes compute the look from the
 * program's state, and ApplyMainLook finds the main window's controls by object name and sets them
 * to it. A dropped picture is stored through ModulePic and shown by running ApplyScheme again,
 * while the search box toggle moves its controls itself. ApplyFollowerScheme takes the picture
 * from the main window's imgBG and the colours from the state, so a follower shows the current
 * scheme once ApplyScheme has run.
 */
#include "ui/schemeapplier.h"

#include "appearance/customkeys.h"
#include "appearance/modulepic.h"
#include "appearance/schemes.h"
#include "core/appstate.h"
#include "core/seams.h"
#include "ui/pictures.h"
#include "ui/savefailure.h"
#include "ui/textfit.h"
#include "ui/twips.h"
#include "ui/uihub.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;
using ModuleSchemes::MainLook;

namespace {

// Gives null for a null window or an unknown name; SetForeground, SetBackground and moveTop accept
// that null, so their callers need no check of their own.
QWidget* control(const QWidget* window, const QString& name)
{
    return window ? window->findChild<QWidget*>(name) : nullptr;
}

QLabel* backgroundImage(const QWidget* window)
{
    return window ? window->findChild<QLabel*>(u"imgBG"_s) : nullptr;
}

/** The widget whose back colour is the window's: the central widget of a main window. */
QWidget* surface(QWidget* window)
{
    if (auto* mw = qobject_cast<QMainWindow*>(window); mw && mw->centralWidget())
        return mw->centralWidget();
    return window;
}

// Takes a twips length to pixels and back, so that FitPicture calculates with the lengths the
// final conversion to pixels will give.
double snapX(double twips)
{
    return Twips::FromPixelsX(Twips::ToPixelsX(twips));
}
double snapY(double twips)
{
    return Twips::FromPixelsY(Twips::ToPixelsY(twips));
}

/** Puts imgBG at the top left of its area, the area's width, the designed height (grown with the texts). */
void placeBackground(QLabel* bg)
{
    const QWidget* area = bg->parentWidget();
    bg->setGeometry(0, 0, area ? area->width() : bg->width(),
                    StretchOf(area).Y(Twips::ToPixelsY(ModuleSchemes::kImgBGHeight)));
}

/** Where a control's designed top (twips) lies in its window's layout, as grown for its texts. */
int shownTop(const QWidget* widget, int twips)
{
    return StretchOf(widget->parentWidget()).Y(Twips::ToPixelsY(twips));
}

void moveTop(QWidget* widget, int twips)
{
    if (widget)
        widget->move(widget->x(), shownTop(widget, twips));
}

} // namespace

QColor ToQColor(SchemeColor color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

void SetForeground(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}

void SetBackground(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Button, color);
    widget->setPalette(pal);
    // A plain child widget does not paint its Window colour unless it fills its background itself.
    widget->setAutoFillBackground(true);
}

void SetMainLabelColor(QWidget* main, SchemeColor color)
{
    for (const QString& name : ModuleSchemes::LabelControls())
        SetForeground(control(main, name), ToQColor(color));
}

void SetMainButtonColor(QWidget* main, SchemeColor color, bool includeStop)
{
    for (const QString& name : ModuleSchemes::ButtonControls()) {
        if (!includeStop && name == u"picStop"_s)
            continue;
        SetBackground(control(main, name), ToQColor(color));
    }
}

void ApplyMainLook(QWidget* main, const MainLook& look, const QString& pictureCacheFolder)
{
    if (!main)
        return;
    // Sizes of the inner area are final only once the window's layout has run.
    if (main->layout())
        main->layout()->activate();

    SetBackground(surface(main), ToQColor(look.backColor));
    // Visibility comes before the picture, because the fitting below asks whether imgBG is hidden.
    for (auto it = look.visible.cbegin(); it != look.visible.cend(); ++it) {
        if (QWidget* w = control(main, it.key()))
            w->setVisible(it.value());
    }
    moveTop(control(main, u"txtSearch"_s), look.txtSearchTop);
    moveTop(control(main, u"lblEnter"_s), look.lblEnterTop);

    if (QLabel* bg = backgroundImage(main)) {
        // The old picture goes first, so a load that fails leaves none behind; natural then stays
        // at QSize's invalid -1 by -1.
        bg->clear();
        bg->setScaledContents(true);
        QSize natural;
        if (look.pictureIsPreset) {
            const QPixmap pixmap = ProgramPicture(look.picture);
            if (!pixmap.isNull()) {
                bg->setPixmap(pixmap);
                natural = pixmap.size();
            }
        } else if (!look.picture.isEmpty()) {
            // A picture that is gone or unreadable leaves the window without one.
            if (const auto loaded = LoadPictureFile(look.picture, pictureCacheFolder)) {
                bg->setPixmap(loaded->pixmap);
                // The pixmap may be the small copy of a large picture, so the fit uses the size
                // reported beside it.
                natural = loaded->naturalSize;
            }
        }
        // Also undoes the geometry an earlier fit left, which matters when this look asks for no
        // fit.
        placeBackground(bg);
        // isHidden reads the label's own state, not whether it is on screen, so a picture can be
        // fitted before the main window is shown.
        if (look.fitPicture && !bg->isHidden()) {
            const QWidget* area = bg->parentWidget();
            const auto fit = ModulePic::FitPicture(
                Twips::FromPixelsX(area->width()), Twips::FromPixelsY(area->height()),
                natural.width(), natural.height(), snapX, snapY);
            if (fit) {
                bg->setGeometry(Twips::ToPixelsX(fit->left), Twips::ToPixelsY(fit->top),
                                Twips::ToPixelsX(fit->width), Twips::ToPixelsY(fit->height));
            } else {
                bg->hide(); // nothing to fit
            }
        }
        bg->lower();
    }

    if (look.labelColor) {
        SetMainLabelColor(main, *look.labelColor);
        for (const QString& name : ModuleSchemes::FrameControls())
            SetForeground(control(main, name), ToQColor(*look.labelColor));
    }
    if (look.buttonColor)
        SetMainButtonColor(main, *look.buttonColor, true);
}

void ApplyScheme(UiHub& hub)
{
    // The look is computed from the state even when there is no main window; ApplyMainLook then
    // returns at once.
    const MainLook look = ModuleSchemes::ApplyScheme(hub.state);
    ApplyMainLook(hub.MainWindow(), look, hub.state.DataFolder);
}

void ApplyFollowerScheme(const UiHub& hub, QLabel* background,
                         const QList<QWidget*>& labelsAndFrames, const QList<QWidget*>& buttons)
{
    const AppState& state = hub.state;
    if (background) {
        QPixmap picture;
        bool numeric = false;
        // The text is compared as a number: " 4 " and "4.0" both count as 4, while "4x" does not
        // convert and leaves the picture null.
        const double scheme = state.CurrentScheme.trimmed().toDouble(&numeric);
        if (numeric && (scheme == 1 || scheme == 4 || scheme == 6)) {
            // Asks for the pixmap alone, so a main picture that is hidden is still copied.
            if (const QLabel* mainBg = backgroundImage(hub.MainWindow()))
                picture = mainBg->pixmap();
        }
        background->setScaledContents(true);
        background->setPixmap(picture);
        background->setVisible(!picture.isNull());
    }
    if (const auto color = ParseColorText(state.SchemeLabelColor)) {
        for (QWidget* w : labelsAndFrames)
            SetForeground(w, ToQColor(*color));
    }
    if (const auto color = ParseColorText(state.SchemeButtonColor)) {
        for (QWidget* w : buttons)
            SetBackground(w, ToQColor(*color));
    }
}

bool DropPictureOnMain(UiHub& hub, const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    if (files.isEmpty())
        return false;
    const QString path = ModulePic::DroppedPictureFile(files);
    // The drop did carry files, so it counts as handled though nothing changes.
    if (path.isEmpty())
        return true;

    QWidget* main = hub.MainWindow();
    bool tooLarge = false;
    // A trial load: its pixmap is not used, but a picture that cannot be read is stopped here
    // before it reaches the stored settings. ApplyScheme sets the background anew from the state.
    const auto loaded = LoadPictureFile(path, hub.state.DataFolder, &tooLarge);
    if (!loaded) {
        hub.seams.messages.ShowMessage(u"Invalid Picture"_s,
                                           tooLarge ? u"Sorry that picture is too large to be shown."_s
                                                    : u"Sorry that picture format is not supported."_s,
                                           MsgIcon::Information, MsgButtons::Ok, main);
        return true;
    }
    if (!ModulePic::StoreBackgroundPicture(hub.state, path))
        ReportNotSaved(hub, CustomIniFile(hub.state), main);
    ApplyScheme(hub);
    return true;
}

void ToggleSearchBoxHeight(UiHub& hub)
{
    QWidget* main = hub.MainWindow();
    QWidget* search = control(main, u"txtSearch"_s);
    if (!search)
        return;
    const int low = ModuleSchemes::kSearchTextTopLow;
    // The box's y includes pixels added for larger texts. With 20 such pixels above it, y turned
    // back into twips would not equal low, so the low place is recognised by comparing pixels;
    // other places are converted and rounded.
    const int now = search->y() == shownTop(search, low)
                        ? low
                        : int(ModulePic::RoundHalfEven(Twips::FromPixelsY(search->y())));
    const int top = ModulePic::NextSearchTextTop(now);
    // Both controls move before the store, so they stay moved when writing fails; lblEnter's place
    // follows from the same top.
    moveTop(search, top);
    moveTop(control(main, u"lblEnter"_s), ModulePic::EnterTopFor(top));
    if (!ModulePic::StoreSearchTextTop(hub.state, top))
        ReportNotSaved(hub, CustomIniFile(hub.state), main);
}
