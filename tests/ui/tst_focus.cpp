// Where the user's next keystrokes land: the window that opens is the active
// one, with the focus on the box the user types into next.

#include "runfolders.h"

#include "support/uitests.h"
#include "ui/frmfolders.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmtag.h"
#include "ui/picturebutton.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks which control gets the next keystrokes after a start, a stopped search, a row menu
// command and the opening of the folders window. Each test brings the program to that moment and
// then asks typingGoesTo, which waits for the focus to settle. Two tests go on to type, which
// shows that the text in the box was selected and is replaced.
class tst_focus : public QObject, RunFolders {
    Q_OBJECT

    /** The window holding the keyboard focus now and the control in it. */
    static bool typingGoesTo(QWidget* control)
    {
        // Both conditions are needed, as a control can have the focus in a window other than the
        // expected one. Activation comes from the window system, so it is polled for up to five
        // seconds.
        return QTest::qWaitFor(
            [control] {
                return QApplication::activeWindow() == control->window()
                       && QApplication::focusWidget() == control;
            },
            5000);
    }

private Q_SLOTS:
    void init() { renewFolders(); }

    void rememberedTextSelectedOnStart()
    {
        auto run = welcomedRun("[Settings]\r\nRememberLast=1\r\nLastSearch=abc\r\n");
        frmMain& main = run->start();
        QVERIFY(typingGoesTo(main.txtSearch));
        QCOMPARE(main.txtSearch->selectedText(), u"abc"_s);
        // The keys go to whatever has the focus, not to the search box by name. With abc selected
        // the result is new; unselected text would remain beside it.
        QTest::keyClicks(QApplication::focusWidget(), u"new"_s);
        QCOMPARE(main.txtSearch->text(), u"new"_s);
    }

    void afterStopTheSearchBox()
    {
        makeMusic();
        for (int i = 0; i < 50; ++i)
            touch(m_music->path() + u"/Other/song %1.mp3"_s.arg(i));
        auto run = welcomedRun(foldersSetting(m_music->path()));
        frmMain& main = run->start();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.txtSearch->setText(u"mp3"_s);
        bool stopped = false;
        // Queued before Search is called, so it fires when the walk first lets events through. The
        // flag proves that it did.
        QTimer::singleShot(0, &main, [&] { // the first round of events during the walk
            // The focus is put on the stop button on purpose, so the search box has to win it
            // back.
            main.picStop->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(main.picStop, Qt::LeftButton);
            stopped = true;
        });
        main.Search();
        QVERIFY(run->idle());
        QVERIFY(stopped);
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].text, u"You stopped the search before it was finished\r\n"_s);
        QVERIFY2(typingGoesTo(main.txtSearch),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s));
        QCOMPARE(main.txtSearch->selectedText(), u"mp3"_s);
        QTest::keyClicks(QApplication::focusWidget(), u"queen"_s);
        QCOMPARE(main.txtSearch->text(), u"queen"_s);
    }

    void tagEditorFromTheRowMenuTakesTheTitle()
    {
        touch(m_music->path() + u"/Song.mp3"_s);
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QVERIFY(QTest::qWaitForWindowActive(r));
        // The command works on a row, so one is made current before the action is triggered.
        r->ListView1->setCurrentItem(r->ListView1->topLevelItem(0));
        r->findChild<QAction*>(u"mnuTagInfo"_s)->trigger();
        frmTag* tag = run->context.tag;
        QVERIFY(tag);
        QVERIFY(typingGoesTo(tag->txtSongTitle));
    }

    void selectFoldersTakesTheFolderField_data()
    {
        QTest::addColumn<bool>("fromWelcome");
        QTest::addRow("after the welcome") << true;
        QTest::addRow("from the Options menu") << false;
    }

    void selectFoldersTakesTheFolderField()
    {
        QFETCH(bool, fromWelcome);
        auto run = std::make_unique<Run>(dataFolder()); // not welcomed yet: the question is asked
        // This file marks the data folder as welcomed and has to exist before start, or the
        // question would be asked in this row too.
        if (!fromWelcome)
            touch(m_data->filePath(u".welcomed"_s));
        // Queued ahead of start, because the question comes up while start is running and takes
        // its answer from here.
        run->fakes.messages.answers.enqueue(MsgAnswer::Yes);
        frmMain& main = run->start();
        if (!fromWelcome) {
            QVERIFY(QTest::qWaitForWindowActive(&main));
            run->action(u"submnuFolders"_s)->trigger();
        }
        frmFolders* folders = run->context.folders;
        QVERIFY(folders);
        QVERIFY(typingGoesTo(folders->txtFolders));
    }
};

SH_UI_TEST(tst_focus)
#include "tst_focus.moc"
