// The Results window's menu of a row and its commands.

#include "ui/frmresults.h"

#include "core/appstate.h"
#include "core/pathbytes.h"
#include "core/playlistline.h"
#include "core/seams.h"
#include "favorites/favorites.h"
#include "ui/favoriterows.h"
#include "ui/progress.h"
#include "ui/picturebutton.h"
#include "ui/uihub.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

void frmResults::buildMenu()
{
    // The window owns the menu and the menu its actions, so Qt deletes them all with the window.
    // The two helpers below name each action as its member is named, so it can also be found by
    // object name.
    mnuResults = new QMenu(this);
    mnuResults->setObjectName(u"mnuResults"_s);
    auto entry = [this](const QString& name, const QString& text) {
        QAction* a = mnuResults->addAction(text);
        a->setObjectName(name);
        return a;
    };
    auto separator = [this](const QString& name) {
        QAction* a = mnuResults->addSeparator();
        a->setObjectName(name);
        return a;
    };
    mnuPlaySong = entry(u"mnuPlaySong"_s, u"Play Song"_s);
    mnuRemoveSong = entry(u"mnuRemoveSong"_s, u"Remove Song"_s);
    mnuRemoveSong->setShortcut(QKeySequence::Delete); // shown by the menu; the list takes the key
    zzmnuLine1 = separator(u"zzmnuLine1"_s);
    mnuDetails = entry(u"mnuDetails"_s, u"Display Details"_s);
    mnuAllDetails = entry(u"mnuAllDetails"_s, u"Display All Details"_s);
    zzmnuLine2 = separator(u"zzmnuLine2"_s);
    mnuFavorites = entry(u"mnuFavorites"_s, u"Add to Favorites"_s);
    mnuAllFavorites = entry(u"mnuAllFavorites"_s, u"Add All to Favorites"_s);
    zzmnuLine3 = separator(u"zzmnuLine3"_s);
    mnuTagInfo = entry(u"mnuTagInfo"_s, u"&Tag and File Info..."_s);

    connect(mnuPlaySong, &QAction::triggered, this, &frmResults::PlaySelectedResult);
    // ShowRemaining runs after the removal, so that it works from the list as it stands without
    // the row.
    connect(mnuRemoveSong, &QAction::triggered, this, [this] {
        removeSelectedRow();
        ShowRemaining();
    });
    connect(mnuDetails, &QAction::triggered, this, &frmResults::RefreshSelectedRow);
    connect(mnuAllDetails, &QAction::triggered, this, &frmResults::GetAllDetails);
    connect(mnuFavorites, &QAction::triggered, this, &frmResults::mnuFavorites_Click);
    connect(mnuAllFavorites, &QAction::triggered, this, &frmResults::mnuAllFavorites_Click);
    connect(mnuTagInfo, &QAction::triggered, this, &frmResults::mnuTagInfo_Click);
}

// ---------------------------------------------------------------- commands

void frmResults::picClose_Click()
{
    picClose->ShowFlash();
    // Leaves the flash on screen for a moment before the window goes.
    m_hub.seams.pauses.Pause(200);
    UiHub& hub = m_hub; // this window may be gone after close()
    close();
    // Goes through the local reference: reading m_hub would go through this, which close() may
    // have deleted.
    hub.ReturnToMain();
}

void frmResults::picExit_Click()
{
    picExit->ShowFlash();
    m_hub.seams.pauses.Pause(200);
    m_hub.HideToTray(); // empties the search box unless RememberLast is "1"
    m_hub.CloseSongWindows();
    // Stays last: the hub calls above go through m_hub, which must not be touched once the window
    // may be gone.
    close();
}

void frmResults::chkClearFav_Click()
{
    // Paints at once instead of waiting for the event loop, so the ticked box is seen while the
    // list is being cleared.
    repaint();
    ClearFavorites(m_hub, this);
    m_hub.seams.pauses.Pause(300);
    repaint();
    // The box works like a button: it loses its tick when the work is done, ready for the next
    // click.
    chkClearFav->setChecked(false);
}

void frmResults::chkAllFav_Click()
{
    GetAllDetails();
    chkAllFav->setChecked(false);
}

void frmResults::mnuFavorites_Click()
{
    // The song comes from the shared state, not from the list's current row.
    const QString path = m_hub.state.SelectedSongPath;
    if (!IsPlainFile(path))
        return; // no row clicked yet in this run, or a matching folder
    QString error;
    if (!AppendFavorite(m_hub.state, path, &error))
        reportFavoritesFailure(error);
    AddFavoriteRow(m_hub, path);
}

void frmResults::mnuAllFavorites_Click()
{
    showWait()->SetCount(QString());
    // Folders among the rows are left out, as mnuFavorites_Click does for one row.
    const QStringList paths = PlainFilesOf(rowPaths());
    QString error;
    // One call takes the whole list, so a failure gives one message and not one per song.
    const bool written = AppendFavorites(m_hub.state, paths, &error);
    for (const QString& path : paths)
        AddFavoriteRow(m_hub, path);
    // Closed before the message, so that the progress window does not stand beside a question
    // waiting for the user.
    m_hub.CloseProgress();
    if (!written)
        reportFavoritesFailure(error);
}

void frmResults::reportFavoritesFailure(const QString& reason)
{
    // Used for one song and for all of them; the reason is the error text filled in by the append
    // call, set off by an empty line.
    m_hub.seams.messages.ShowMessage(
        u"Favorites"_s, u"The songs could not be added to the Favorites list.\r\n\r\n"_s + reason,
        MsgIcon::Warning, MsgButtons::Ok, this);
}

void frmResults::mnuTagInfo_Click()
{
    m_hub.OpenTagEditor(m_hub.state.SelectedSongPath);
}
