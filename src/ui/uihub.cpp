/*
 * Opens, raises and closes the program's windows on behalf of one another and passes news between
 * them as signals. Windows are tracked in QPointer slots that turn null when the window is
 * destroyed, so a slot that is set means a window to reuse or to close. The busy state limits what
 * may still appear: no Make List while a list is made, no Results during shutdown.
 */
#include "ui/uihub.h"

#include "core/appstate.h"
#include "ui/dialogsupport.h"
#include "ui/frmabout.h"
#include "ui/frmbrowse.h"
#include "ui/frmcustom.h"
#include "ui/frmfavorites.h"
#include "ui/frmfolders.h"
#include "ui/frmhelp.h"
#include "ui/frmlist.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmresults.h"
#include "ui/frmschemes.h"
#include "ui/frmtag.h"
#include "ui/frmwait.h"
#include "ui/twips.h"

#include <QLineEdit>


UiHub::~UiHub() = default;

void UiHub::SetBusy(Busy busy)
{
    // Once ShuttingDown is set, a late call with Idle, say from a search that ends, changes
    // nothing. m_busy is set before the signal, so a listener that asks busy() gets the new state.
    if (m_busy == busy || m_busy == Busy::ShuttingDown)
        return;
    m_busy = busy;
    emit BusyChanged(busy);
}

QWidget* UiHub::MainWindow() const
{
    return main.data();
}

QWidget* UiHub::FavoritesWindow() const
{
    return favorites.data();
}

std::optional<QByteArray> UiHub::FavoritesShown() const
{
    // No value means that the window is not loaded, which differs from an open window that returns
    // empty bytes.
    if (!favorites)
        return std::nullopt;
    return favorites->SongsContent();
}

void UiHub::ShowFavorites()
{
    // The new window is not stored here: it has to set favorites itself, or the next call would
    // open a second one.
    if (frmFavorites* open = favorites) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    (new frmFavorites(*this))->show();
}

void UiHub::OpenTagEditor(const QString& path)
{
    state.TagFilePath = path;
    frmTag* window = tag; // an open one stays on the song it was opened with
    if (!window)
        window = new frmTag(*this, main);
    ShowActive(window, window->txtSongTitle);
}

void UiHub::ShowFolders(bool listFromSettings)
{
    frmFolders* window = folders;
    if (!window)
        window = new frmFolders(*this, main);
    if (listFromSettings)
        window->ShowFolderList(state.FolderList);
    ShowActive(window, window->txtFolders);
}

void UiHub::ShowOptions()
{
    ShowSingle(*this, options);
}

void UiHub::ShowSchemes()
{
    ShowSingle(*this, schemes);
}

void UiHub::ShowCustom()
{
    ShowSingle(*this, custom);
}

void UiHub::ShowHelp()
{
    ShowSingle(*this, help);
}

void UiHub::ShowBrowse()
{
    ShowSingle(*this, browse);
}

void UiHub::ShowList()
{
    if (m_busy == Busy::MakingList)
        return;
    frmList* dialog = list.data();
    // Centred just on creation, so a window already open stays where the user put it.
    if (!dialog) {
        dialog = new frmList(*this);
        list = dialog;
        Twips::CentreOnScreen(dialog);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->FocusName();
}

void UiHub::ShowAbout(QWidget* parent)
{
    frmAbout::ShowModal(*this, parent);
}

Progress* UiHub::NewProgress(QWidget* parent)
{
    auto* window = new frmWait(parent);
    wait = window;
    return window;
}

Progress* UiHub::CurrentProgress() const
{
    return wait.data();
}

void UiHub::CloseProgress()
{
    // Deleted at once, not left to the event loop, so CurrentProgress gives null as soon as this
    // returns.
    if (frmWait* window = wait) {
        window->close();
        delete window;
    }
}

void UiHub::ShowResults()
{
    // The window loads itself (rows, details, Auto-Play); events of other
    // windows run meanwhile, so the program may have ended by then.
    QPointer<frmResults> window = new frmResults(*this);
    if (window && m_busy != Busy::ShuttingDown)
        window->show();
}

void UiHub::CloseResults()
{
    if (frmResults* window = results) {
        window->close();
        delete window;
    }
}

void UiHub::CloseSongWindows()
{
    if (browse)
        browse->close();
    if (favorites)
        favorites->close();
}

void UiHub::CloseAll()
{
#define SH_OPEN_WINDOW(W, slot) slot.data(),
    // Holds QPointers, since closing one window may destroy another, whose entry then turns null
    // and is skipped.
    const QList<QPointer<QWidget>> windows = {SH_HUB_WINDOWS(SH_OPEN_WINDOW)};
#undef SH_OPEN_WINDOW
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        w->close();
        // Tested again because close() may have destroyed the window; one that is not deleted on
        // close is hidden even if it refused to close.
        if (w && !w->testAttribute(Qt::WA_DeleteOnClose))
            w->hide();
    }
}

void UiHub::FocusSearchBox()
{
    if (main)
        main->FocusSearchBox();
}

void UiHub::ReturnToMain()
{
    if (main && main->isVisible()) {
        main->activateWindow();
        main->FocusSearchBox();
    }
}

void UiHub::HideToTray()
{
    if (main)
        main->HideToTray();
}

void UiHub::SetFoldersLabel(const QString& text)
{
    // The text is not kept here: it reaches just the listeners connected by now, as with the
    // Announce methods below.
    emit FoldersLabelChanged(text);
}

void UiHub::AnnounceFavoriteAppended(const QString& path, int position)
{
    emit FavoriteAppended(path, position);
}

void UiHub::AnnounceFavoritesCleared()
{
    emit FavoritesCleared();
}

void UiHub::AnnounceFavoritesRestored()
{
    emit FavoritesRestored();
}

void UiHub::AnnounceTagSaved(const QString& path)
{
    emit TagSaved(path);
}

void UiHub::AnnounceUndoClearAvailable(bool available)
{
    emit UndoClearAvailableChanged(available);
}
