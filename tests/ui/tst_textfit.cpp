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
#include "ui/progress.h"
#include "ui/textfit.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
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

    void stretchMovesWhatLiesAfterAndGrowsWhatSpans_data()
    {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<bool>("rigid");
        QTest::addColumn<QRect>("now");
        // 10 pixels put in at x = 100 (a box ending there grew), 4 at y = 50.
        QTest::addRow("before both") << QRect(0, 0, 100, 50) << false << QRect(0, 0, 110, 54);
        QTest::addRow("after the place") << QRect(100, 60, 40, 20) << false << QRect(110, 64, 40, 20);
        QTest::addRow("across the place") << QRect(50, 10, 100, 60) << false << QRect(50, 10, 110, 64);
        QTest::addRow("picture across") << QRect(50, 10, 100, 60) << true << QRect(50, 10, 100, 60);
        QTest::addRow("picture after") << QRect(120, 70, 30, 30) << true << QRect(130, 74, 30, 30);
        QTest::addRow("left of it all") << QRect(0, 0, 60, 40) << false << QRect(0, 0, 60, 40);
    }

    void stretchMovesWhatLiesAfterAndGrowsWhatSpans()
    {
        QFETCH(QRect, designed);
        QFETCH(bool, rigid);
        QFETCH(QRect, now);
        LayoutStretch stretch;
        QVERIFY(stretch.IsIdentity());
        QCOMPARE(stretch.Map(designed, rigid), designed);
        stretch.InsertX(100, 10);
        stretch.InsertY(50, 4);
        stretch.InsertX(300, 0); // nothing lacking: nothing put in
        QCOMPARE(stretch.Map(designed, rigid), now);
        QCOMPARE(stretch.GrowthX(), 10);
        QCOMPARE(stretch.GrowthY(), 4);
    }

    void fitGrowsOnlyWhatItsTextNeeds()
    {
        // A form of a label, a button after it and a frame round both: the
        // label's long text widens it, the button moves on, the frame grows.
        QWidget form;
        form.resize(300, 100);
        auto* frame = new QFrame(&form);
        frame->setGeometry(5, 5, 290, 40);
        auto* label = new QLabel(u"Short"_s, &form);
        label->setGeometry(10, 10, 100, 20);
        auto* button = new QPushButton(u"&Go"_s, &form);
        button->setGeometry(120, 10, 80, 25);
        auto* below = new QLabel(u"Below"_s, &form);
        below->setGeometry(10, 60, 80, 20);
        QVERIFY(FitToText(&form).IsIdentity());
        QCOMPARE(label->geometry(), QRect(10, 10, 100, 20));

        label->setText(u"A much longer text than its box holds"_s);
        const int lacking = label->sizeHint().width() - 100;
        QVERIFY(lacking > 0);
        // Fitted again from the designed places, as a window lays itself out anew.
        label->setGeometry(10, 10, 100, 20);
        const LayoutStretch stretch = FitToText(&form);
        QCOMPARE(StretchOf(&form).GrowthX(), stretch.GrowthX());
        QVERIFY(label->width() >= label->sizeHint().width());
        QCOMPARE(button->x(), 120 + stretch.GrowthX());
        QCOMPARE(button->size(), QSize(80, 25));
        QCOMPARE(frame->width(), 290 + stretch.GrowthX());
        QCOMPARE(below->geometry(), QRect(10, 60, 80, 20)); // left of the place, unmoved
        QVERIFY(stretch.GrowthX() < lacking + 20);           // no more than the text needs
    }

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
        // The progress window as a long search shows it, Stop offered.
        Progress* wait = run->context.NewProgress(run->main.get());
        wait->SetCaption(u"Processing..."_s);
        wait->SetDetail(u"Please wait"_s);
        wait->SetCount(u"1234"_s);
        wait->OfferStop([] {});
        wait->ShowNow();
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
        const int pathBox = hub.tag->txtFileName->height();
        if (designed) {
            QCOMPARE(client->size(), mainClient);
            QCOMPARE(hub.tag->size(), tagClient);
            QCOMPARE(pathBox, Twips::ToPixelsY(500));
            // The header as designed, at the window's width (the match labels kept to the middle).
            QCOMPARE(matchesNow.size(), matches.size());
            QCOMPARE(matchesNow.y(), matches.y());
            QCOMPARE(closeNow.size(), QSize(Twips::ToPixelsX(720), Twips::ToPixelsY(480)));
        } else {
            QVERIFY(client->width() >= mainClient.width() && client->height() > mainClient.height());
            QVERIFY(hub.tag->height() > tagClient.height());
            // The path's box keeps its two lines: higher by two lines' growth.
            QVERIFY(pathBox >= Twips::ToPixelsY(500) + 2 * (hub.tag->txtFileName->fontMetrics().lineSpacing()
                                                            - QFontMetrics(m_desktop).lineSpacing()));
            QVERIFY(matchesNow.width() > matches.width());
            // What lies after a grown box moved on: the close picture still right of the matches.
            QVERIFY(closeNow.left() >= matchesNow.right());
            QCOMPARE(closeNow.size(), QSize(Twips::ToPixelsX(720), Twips::ToPixelsY(480)));
        }
    }
};

SH_UI_TEST(tst_textfit)
#include "tst_textfit.moc"
