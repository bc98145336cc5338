// The windows as a screen reader sees them: every control that takes the
// keyboard has a role and a name in the accessible tree, and what it does can
// be done through that tree.

#include "runfolders.h"

#include "core/savefile.h"
#include "support/uitests.h"
#include "ui/frmfavorites.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/resultslist.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/** Each control under iface that takes Tab and has no role or no name, as "name (why)". */
void unnamed(QAccessibleInterface* iface, QStringList& out, int depth = 0)
{
    // A null interface ends this branch of the walk, and so does depth: the root counts as 0, so
    // levels 0 to 30 are looked at and a tree that led back into itself would still come to an
    // end.
    if (!iface || depth > 30)
        return;
    auto* w = qobject_cast<QWidget*>(iface->object());
    // The window itself is passed over, as is a widget with a focus proxy, since that one hands
    // its focus to another widget. Interfaces without a widget leave w null and are just walked
    // through.
    if (w && !w->isWindow() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
        && !w->focusProxy()) {
        // The role is tested before the name, so a control lacking both is listed once, as "no
        // role". Client is the role Qt gives a plain QWidget, which tells a screen reader nothing
        // about the control.
        if (iface->role() == QAccessible::NoRole || iface->role() == QAccessible::Client)
            out << w->objectName() + u" (no role)"_s;
        else if (iface->text(QAccessible::Name).trimmed().isEmpty())
            out << w->objectName() + u" (no name)"_s;
    }
    if (qobject_cast<QAbstractItemView*>(iface->object()))
        return; // its rows and cells are the list's, named by their texts
    for (int i = 0; i < iface->childCount(); ++i)
        unnamed(iface->child(i), out, depth + 1);
}

} // namespace

// RunFolders supplies m_data, m_music and musicRun(); the test functions write their files there
// before they start the program.
class tst_accessible : public QObject, RunFolders {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so a playlist cleared or
    // rewritten by one row is not seen by the next.
    void init() { renewFolders(); }

    void everyFocusableControlNamed()
    {
        const QStringList songs = numberedSongs(m_music->path(), 3);
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), (songs[0] + u"\r\n"_s).toUtf8());
        auto run = musicRun();
        // searchFor() gives the Results window, or null when it failed, so this both checks the
        // search and puts that window among those walked below.
        QVERIFY(searchFor(*run, u"song"_s));
        UiHub& hub = run->context;
        hub.ShowFavorites();
        hub.OpenTagEditor(songs[0]);
        hub.ShowFolders();
        hub.ShowList();
        hub.ShowSchemes();
        hub.ShowCustom();
        hub.ShowHelp();
        hub.ShowBrowse();
        int windows = 0;
        QStringList missing;
        // Top-level widgets without an object name are skipped, as the report could not say which
        // window they are.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName().isEmpty())
                continue;
            ++windows;
            QStringList here;
            unnamed(QAccessible::queryAccessibleInterface(window), here);
            if (!here.isEmpty())
                missing << window->objectName() + u": "_s + here.join(u", "_s);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u"; "_s)));
        // Without this count the test would pass with no window open, because missing would then
        // be empty too.
        QVERIFY(windows >= 9);
    }

    void commandBoxesActOnAnAssistiveToggle_data()
    {
        // The window column is needed because both windows have a box named chkClearFav; the name
        // alone would not tell which one is meant.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addRow("Show Details") << u"frmResults"_s << u"chkAllFav"_s;
        QTest::addRow("Clear Favorites (Results)") << u"frmResults"_s << u"chkClearFav"_s;
        QTest::addRow("Clear Favorites (Favorites)") << u"frmFavorites"_s << u"chkClearFav"_s;
        QTest::addRow("Refresh List") << u"frmFavorites"_s << u"chkRefresh"_s;
    }

    void commandBoxesActOnAnAssistiveToggle()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        const QStringList songs = numberedSongs(m_music->path(), 2);
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), (songs[0] + u"\r\n"_s).toUtf8());
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        run->context.ShowFavorites();
        frmFavorites* f = run->context.favorites;
        QVERIFY(f);
        // The cast gives both branches of the conditional one type, QWidget*; the two window
        // classes do not convert to each other.
        QWidget* owner = window == u"frmResults"_s ? static_cast<QWidget*>(r) : f;
        auto* check = owner->findChild<QCheckBox*>(box);
        QVERIFY(check);
        QAccessibleInterface* tool = QAccessible::queryAccessibleInterface(check);
        QVERIFY(tool && tool->actionInterface());
        QVERIFY(tool->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // What the box's command did, seen from outside: once, not twice.
        int favoritesChanges = 0;
        connect(&run->context, &UiHub::FavoritesCleared, this, [&] { ++favoritesChanges; });
        const QByteArray before = ReadWholeFile(m_data->filePath(u"PlayList1.m3u"_s));
        // The toggle goes through the accessible interface, not a mouse event, so it shows that
        // the command also runs when no click or key reaches the box.
        tool->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(run->idle());
        QVERIFY(!check->isChecked()); // a command: it unticks itself
        if (box == u"chkAllFav"_s) {
            QCOMPARE(r->ListView1->topLevelItem(0)->text(2), u"Error"_s); // details read (empty files)
        } else if (box == u"chkClearFav"_s) {
            if (owner == r) {
                QCOMPARE(favoritesChanges, 1);
                QVERIFY(ReadWholeFile(m_data->filePath(u"PlayList1.m3u"_s)).isEmpty());
            } else {
                QCOMPARE(f->ListView2->model()->rowCount(), 0); // the window's list, saved as it closes
            }
        } else {
            // Refresh reads the file again: a song added behind the window's back shows.
            QCOMPARE(before, (songs[0] + u"\r\n"_s).toUtf8());
            // The first toggle has already refreshed a list of one song. The file grows to two
            // songs before the second toggle, so a row count of 2 can come only from reading the
            // file again.
            writeBytes(m_data->filePath(u"PlayList1.m3u"_s), (songs[0] + u"\r\n"_s + songs[1] + u"\r\n"_s).toUtf8());
            tool->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QTRY_COMPARE(f->ListView2->model()->rowCount(), 2);
        }
    }

    void commandBoxClickRunsOnce()
    {
        const QStringList songs = numberedSongs(m_music->path(), 1);
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), (songs[0] + u"\r\n"_s).toUtf8());
        auto run = musicRun();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        int cleared = 0;
        connect(&run->context, &UiHub::FavoritesCleared, this, [&] { ++cleared; });
        // The running count catches a command that fires twice: the click must bring it to exactly
        // 1 and the space bar to 2, with the box unticked in between so that the key ticks it
        // afresh.
        QTest::mouseClick(r->chkClearFav, Qt::LeftButton);
        QCOMPARE(cleared, 1);
        QVERIFY(!r->chkClearFav->isChecked());
        r->chkClearFav->setFocus();
        QTest::keyClick(r->chkClearFav, Qt::Key_Space);
        QCOMPARE(cleared, 2);
    }
};

SH_UI_TEST(tst_accessible)
#include "tst_accessible.moc"
