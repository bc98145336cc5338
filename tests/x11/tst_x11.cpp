// The windows on a real X server with a window manager (x11run.h): Xvfb and
// openbox, at 96 DPI and at 144 DPI (the 150 % of a large screen).

#include "ui/uiseams.h"
#include "x11/x11run.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;

/** The windows themselves, run as a client of the X server the launcher started. */
class X11Windows : public OpenboxWindows {
    Q_OBJECT

private slots:
    void resultsWhollyOnScreenWithMainAtTop()
    {
        auto run = musicRun();
        QVERIFY(mainAt(*run, AvailableArea().topLeft()));
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QVERIFY2(placed(results), describe(results).constData());
        QVERIFY2(AvailableArea().contains(frameOf(results)), describe(results).constData());
        // Beside the main window, level with its top.
        QVERIFY2(placed(run->main.get()), describe(run->main.get()).constData());
        QCOMPARE(frameOf(results).top(), frameOf(run->main.get()).top());
    }

    void trayAndSearchAgainKeepsThePlaces()
    {
        auto run = musicRun();
        frmMain* main = run->main.get();
        // The main window somewhere in the middle, where the tray must bring it back.
        QVERIFY(mainAt(*run, AvailableArea().topLeft() + QPoint(40, 60)));
        frmResults* results = searchFor(*run, u"song"_s);
        QVERIFY(results);
        QVERIFY2(placed(results), describe(results).constData());
        const QRect first = frameOf(results);
        QVERIFY2(AvailableArea().contains(first), describe(results).constData());
        const QPoint mainPlace = frameOf(main).topLeft();
        for (int round = 1; round <= 3; ++round) {
            main->HideToTray();
            QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 10000);
            main->BringBack();
            QVERIFY2(placed(main), describe(main).constData());
            QCOMPARE(frameOf(main).topLeft(), mainPlace);
            results = searchFor(*run, u"song"_s);
            QVERIFY(results);
            QVERIFY2(placed(results), describe(results).constData());
            QCOMPARE(frameOf(results).top(), first.top());
            QVERIFY2(AvailableArea().contains(frameOf(results)), describe(results).constData());
        }
    }

    void welcomeQuestionCentred()
    {
        // The first run: the real message box, answered No once it stands framed.
        AppState state;
        state.DataFolder = m_data->path() + u'/';
        FakeSeams fakes;
        BoxMessages boxes;
        Seams seams{fakes.shell, boxes, fakes.folderPicker, fakes.pauses,
                    fakes.beep, fakes.desktop, fakes.drives};
        UiHub context(state, seams);
        QRect boxFrame;
        bool settled = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Shown: answered once the window manager has placed it.
            watch.stop();
            settled = placed(box);
            boxFrame = frameOf(box);
            box->done(QMessageBox::No);
        });
        watch.start();
        frmMain main(context);
        main.SetTrayAvailable(true);
        main.SetProcessEnd([] {});
        main.StartUp();
        watch.stop();
        QVERIFY(!boxFrame.isEmpty());
        QVERIFY(settled);
        const QPoint off = boxFrame.center() - AvailableArea().center();
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(u"welcome box centre off by %1,%2"_s.arg(off.x()).arg(off.y())));
    }
};

int main(int argc, char** argv)
{
    return RunUnderOpenbox<X11Windows>(argc, argv, "SONGHOUND_X11_CHILD",
                                       {{"96 DPI", u"1280x1024x24"_s, QString()},
                                        {"144 DPI (150 %)", u"1280x800x24"_s, u"144"_s}},
                                       {});
}

#include "tst_x11.moc"
