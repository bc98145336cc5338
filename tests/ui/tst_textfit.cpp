// Every window reads whole at the desktop's font, whatever its size: with a
// 13 or 16 point desktop font (as a desktop's settings give it to Qt) each
// text fits its box and no control lies over another; at the designed font
// the fixed layouts are exactly as designed.

#include "runfolders.h"
#include "textfaults.h"

#include "core/savefile.h"
#include "support/uitests.h"
#include "ui/frmabout.h"
#include "ui/frmbrowse.h"
#include "ui/frmfavorites.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmtag.h"
#include "ui/frmwait.h"
#include "ui/picturebutton.h"
#include "ui/textfit.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_textfit : public QObject, RunFolders {
    Q_OBJECT

    QFont m_desktop;

    /** A run with a search's Results, and every other window open. */
    std::unique_ptr<Run> everyWindow()
    {
        const QStringList songs = numberedSongs(m_music->path(), 3);
        writeBytes(m_data->filePath(u"PlayList1.m3u"_s), (songs[0] + u"\r\n"_s).toUtf8());
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        if (!searchFor(*run, u"song"_s))
            return nullptr;
        UiHub& hub = run->context;
        hub.ShowFavorites();
        hub.ShowBrowse();
        hub.OpenTagEditor(songs[0]);
        hub.ShowFolders();
        hub.ShowOptions();
        hub.ShowList();
        hub.ShowSchemes();
        hub.ShowCustom();
        hub.ShowHelp();
        return run;
    }

    /** The same with the desktop's font at points (as a desktop's settings hand it to Qt). */
    std::unique_ptr<Run> everyWindowAt(double points)
    {
        QFont font = m_desktop;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        return everyWindow();
    }

    static QStringList faultsOfEveryWindow()
    {
        QStringList faults;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName().isEmpty())
                continue;
            for (const QString& fault : TextFaults::Of(window))
                faults << window->objectName() + u": "_s + fault;
        }
        return faults;
    }

private Q_SLOTS:
    void initTestCase() { m_desktop = QApplication::font(); }
    void init() { renewFolders(); }
    void cleanup() { QApplication::setFont(m_desktop); }

    void everyTextShowsWhole_data()
    {
        QTest::addColumn<double>("points");
        QTest::addRow("designed font") << m_desktop.pointSizeF();
        QTest::addRow("13 pt") << 13.0;
        QTest::addRow("16 pt") << 16.0;
    }

    void everyTextShowsWhole()
    {
        QFETCH(double, points);
        auto run = everyWindowAt(points);
        QVERIFY(run);
        frmAbout about(run->context, run->main.get());
        about.show();

        const QStringList faults = faultsOfEveryWindow();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
        QVERIFY(about.isVisible());
    }

    void designedFontKeepsTheDesign_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("designed");
        QTest::addRow("designed font") << m_desktop.pointSizeF() << true;
        QTest::addRow("13 pt") << 13.0 << false;
    }

    void designedFontKeepsTheDesign()
    {
        // At the designed font no fixed layout grows by a pixel; at 13 points
        // the main window and the Results header do, for their texts alone.
        QFETCH(double, points);
        QFETCH(bool, designed);
        auto run = everyWindowAt(points);
        QVERIFY(run);
        UiHub& hub = run->context;
        const QWidget* client = run->main->centralWidget();
        const QList<const QWidget*> fitted = {client, hub.results.data(), hub.tag.data(),
                                              hub.favorites.data(), hub.browse.data()};
        for (const QWidget* form : fitted) {
            QVERIFY(form);
            QVERIFY2(StretchOf(form).IsIdentity() == designed, qPrintable(form->objectName()));
        }
        const QSize mainClient(Twips::ToPixelsX(6000), Twips::ToPixelsY(3495));
        const QSize tagClient(Twips::ToPixelsX(8400), Twips::ToPixelsY(5160));
        const QRect matches(Twips::ToPixelsX(1620), Twips::ToPixelsY(510), Twips::ToPixelsX(3360),
                            Twips::ToPixelsY(300));
        frmResults* results = hub.results;
        const QRect matchesNow = results->lblMatches->geometry();
        const QRect closeNow = results->picClose->geometry();
        if (designed) {
            QCOMPARE(client->size(), mainClient);
            QCOMPARE(hub.tag->size(), tagClient);
            // The header as designed, at the window's width (the match labels kept to the middle).
            QCOMPARE(matchesNow.size(), matches.size());
            QCOMPARE(matchesNow.y(), matches.y());
            QCOMPARE(closeNow.size(), QSize(Twips::ToPixelsX(720), Twips::ToPixelsY(480)));
        } else {
            QVERIFY(client->width() >= mainClient.width() && client->height() > mainClient.height());
            QVERIFY(hub.tag->height() > tagClient.height());
            QVERIFY(matchesNow.width() > matches.width());
            // What lies after a grown box moved on: the close picture still right of the matches.
            QVERIFY(closeNow.left() >= matchesNow.right());
            QCOMPARE(closeNow.size(), QSize(Twips::ToPixelsX(720), Twips::ToPixelsY(480)));
        }
    }
};

SH_UI_TEST(tst_textfit)
#include "tst_textfit.moc"
