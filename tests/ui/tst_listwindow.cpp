// The Make List window, opened from the main window.

#include "runfolders.h"

#include "core/savefile.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "support/uitests.h"
#include "ui/frmlist.h"
#include "ui/frmmain.h"
#include "ui/frmresults.h"
#include "ui/frmwait.h"
#include "ui/picturebutton.h"
#include "ui/uihub.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Runs the Make List dialog against a temporary desktop folder and checks the files written there,
// the messages shown and which windows remain. Tests that make a list click a button of the
// dialog, wait for run->idle() and only then read the results; answers and hooks for messages are
// set before the click, since the run uses them on its way. The dialog and the progress window are
// followed through the pointers in run->context, which turn null once a window is gone. Each test
// declares its desktop folder before the run, so the folder outlives the program using it.
class tst_listwindow : public QObject, RunFolders {
    Q_OBJECT

    /** A started program whose folder list is m_music and whose desktop is desktop. */
    std::unique_ptr<Run> listRun(const QTemporaryDir& desktop)
    {
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        // Set after start() but before any list is made, so the files go to the test's folder and
        // not to the user's desktop.
        run->fakes.desktop.folder = desktop.path();
        return run;
    }
    /** The Make List dialog, opened from the File menu. */
    static frmList* openList(Run& run)
    {
        // trigger() calls the connected code directly, so the pointer can be read on the next
        // line. It is null if no dialog opened, and the returned raw pointer must not be used once
        // the dialog has been unloaded.
        run.action(u"submnuList"_s)->trigger();
        return run.context.list.data();
    }
    static QStringList filesIn(const QTemporaryDir& dir)
    {
        // Hidden files count too, so a leftover whose name starts with a dot also fails the checks
        // for an empty desktop.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    // QtTest calls this before every data row as well, so each row of the data-driven tests starts
    // with renewed folders.
    void init() { renewFolders(); }

    void listDialogControls()
    {
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmList* dialog = openList(*run);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), u"frmList"_s);
        QCOMPARE(dialog->windowTitle(), u"Make List"_s);
        QVERIFY(dialog->isVisible());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<QPair<QString, QString>> texts{
            {u"lblList1"_s, u"Songs will be listed from the folders currently selected."_s},
            {u"Label1"_s, u"Makes a plain text file      *.txt"_s},
            {u"Label2"_s, u"Makes an HTML file        *.html"_s},
            {u"Label3"_s, u"List Name"_s}};
        for (const auto& [name, text] : texts) {
            auto* label = dialog->findChild<QLabel*>(name);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), text);
        }
        QCOMPARE(dialog->cmdMakeList->text(), u"Text List"_s);
        QCOMPARE(dialog->cmdHTML->text(), u"HTML List"_s);
        QCOMPARE(dialog->cmdCancel->text(), u"Cancel"_s);
        QCOMPARE(dialog->findChild<QLineEdit*>(u"txtFileName"_s)->text(), u"MP3 List"_s);

        // Opening again brings the same dialog forward; Cancel unloads it, Escape too.
        QCOMPARE(openList(*run), dialog);
        // Unloading may finish only in a later pass of the event loop, so the null pointer is
        // waited for. The old dialog pointer is dead from then on, which is why it is fetched anew
        // before Escape is tried.
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        QTRY_VERIFY(run->context.list.isNull());
        dialog = openList(*run);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(run->context.list.isNull());
        QVERIFY(filesIn(desktop).isEmpty());
        QVERIFY(run->fakes.messages.shown.isEmpty());
    }

    void listDialogMakesTheTextList()
    {
        makeMusic();
        // A song in a subfolder, to show that the list goes below the chosen folder; it makes the
        // fifth of the five songs expected.
        touchPath(m_music->path() + u"/sub/a.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmMain& main = *run->main;
        // A Results window from an earlier search is unloaded when the list starts.
        main.txtSearch->setText(u"qu+bo"_s);
        main.Search();
        QVERIFY(run->idle());
        // A guarded pointer of the test's own: it turns null when the window is destroyed, which
        // the check during the run relies on.
        QPointer<frmResults> results = run->context.results;
        QVERIFY(results);
        // Forgets whatever the search showed, so that the count of one message below concerns the
        // list alone.
        run->fakes.messages.shown.clear();

        frmList* dialog = openList(*run);
        QLineEdit* name = dialog->txtFileName;
        name->clear();
        QTest::keyClicks(name, u"My Songs"_s);
        // While the list is made: the dialog is hidden, the search controls too,
        // and the progress window shows "Searching...." with Stop.
        bool duringRun = false;
        // Queued before the click, so it fires when events are next handled, while the list is
        // being made. If it never fires, duringRun stays false and the test fails. The locals
        // captured by reference are still alive then, as the test waits for idle() before it
        // leaves.
        QTimer::singleShot(0, [&] {
            frmWait* wait = run->context.wait;
            duringRun = wait && wait->isVisible() && wait->cmdStop->isVisible()
                        && wait->Label1->text() == u"Searching...."_s && dialog->isHidden()
                        && main.picSearch->isHidden() && main.cmdSearch->isHidden()
                        && !results;
        });
        QTest::mouseClick(dialog->cmdMakeList, Qt::LeftButton);
        QVERIFY(run->idle());

        QVERIFY(duringRun);
        const QStringList lines =
            QString::fromUtf8(ReadWholeFile(desktop.filePath(u"My Songs.txt"_s))).split(u"\r\n"_s);
        QCOMPARE(lines.at(3), u"There were 5 songs found in... "_s);
        QCOMPARE(lines.at(4), m_music->path());
        // Names come without folder or extension, sorted without regard to case: "a" from
        // sub/a.mp3 stands before "Abba". The two empty strings at the end come from the file
        // ending in two CR LF, since split() also returns the empty text after the last one.
        QCOMPARE(lines.mid(7), (QStringList{u"a"_s, u"Abba"_s, u"Bohemian (queen live)"_s, u"Queen"_s,
                                            u"Queen - Bohemian Rhapsody"_s, QString(), QString()}));
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - List"_s);
        QCOMPARE(run->fakes.messages.shown[0].text,
                 u"The file 'My Songs.txt' has been created and placed on your desktop"_s);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::None);
        // FinishList: the search controls are back, the dialog and the progress window gone.
        QVERIFY(main.picSearch->isVisible());
        QVERIFY(!main.picStop->isVisible());
        QCOMPARE(run->context.busy(), UiHub::Busy::Idle); // finished: the next run starts clear
        QTRY_VERIFY(run->context.list.isNull());
        QTRY_VERIFY(run->context.wait.isNull());
    }

    void listDialogMakesTheHtmlList()
    {
        // The name holds the characters that matter to both encodings in the line: the link needs
        // percent encoding (& becomes %26), the visible text needs HTML entities (& becomes
        // &amp;).
        touchPath(m_music->path() + u"/R&B/<b>&\"x\".mp3"_s);
        touchPath(m_music->path() + u"/Song.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        QTest::mouseClick(openList(*run)->cmdHTML, Qt::LeftButton);
        QVERIFY(run->idle());
        const QStringList lines = QString::fromUtf8(ReadWholeFile(desktop.filePath(u"MP3 List.html"_s)))
                                      .split(u"\r\n"_s);
        QCOMPARE(lines.size(), 9); // 8 lines and the empty text after the last CR LF
        QCOMPARE(lines.at(5), u"<a href=\"file://"_s + m_music->path()
                                  + u"/R%26B/%3Cb%3E%26%22x%22.mp3\">&lt;b&gt;&amp;&quot;x&quot;</a><br>"_s);
        // Takes the text between the first and second quote, which is the whole link only because
        // the quotes in the name are written as %22. Decoding it must give back the exact path of
        // the song.
        QCOMPARE(QUrl(lines.at(5).section(u'"', 1, 1)).toLocalFile(),
                 m_music->path() + u"/R&B/<b>&\"x\".mp3"_s);
        QCOMPARE(lines.at(6), u"<a href=\"file://"_s + m_music->path() + u"/Song.mp3\">Song</a><br>"_s);
        QCOMPARE(run->fakes.messages.shown.last().text,
                 u"The file 'MP3 List.html' has been created and placed on your desktop"_s);
        QTRY_VERIFY(run->context.list.isNull());
    }

    void listDialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addRow("text, No keeps the file") << false << MsgAnswer::No;
        QTest::addRow("text, Yes replaces it") << false << MsgAnswer::Yes;
        QTest::addRow("HTML, No keeps the file") << true << MsgAnswer::No;
    }

    // Both answers share the path up to the question; after it, No must leave everything as it was
    // and Yes must go on to the finished list.
    void listDialogAsksBeforeReplacing()
    {
        QFETCH(bool, html);
        QFETCH(MsgAnswer, answer);
        touchPath(m_music->path() + u"/Song.mp3"_s);
        QTemporaryDir desktop;
        const QString fileName = html ? u"MP3 List.html"_s : u"MP3 List.txt"_s;
        const QByteArray kept = "the user's own file\r\n";
        // The file has the dialog's default name plus the extension of the button to be clicked,
        // so the clash comes without typing a name.
        writeBytes(desktop.filePath(fileName), kept);
        auto run = listRun(desktop);
        frmList* dialog = openList(*run);
        // Must be queued before the click, because the question is asked during the run that the
        // click starts.
        run->fakes.messages.answers.enqueue(answer);
        QTest::mouseClick(html ? dialog->cmdHTML : dialog->cmdMakeList, Qt::LeftButton);
        QVERIFY(run->idle());
        QVERIFY(!run->fakes.messages.shown.isEmpty());
        // A reference into the list of shown messages, valid only while that list does not change;
        // the program is idle by now.
        const ShownMessage& question = run->fakes.messages.shown.first();
        QCOMPARE(question.title, u"Songhound - List"_s);
        QCOMPARE(question.text, u"The file '"_s + fileName
                                    + u"' is already on your desktop.\r\nDo you want to replace it?"_s);
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        if (answer == MsgAnswer::No) {
            // Nothing written; the dialog stays open with the name chosen for another try.
            QCOMPARE(ReadWholeFile(desktop.filePath(fileName)), kept);
            // The one file and no other: a temporary file left behind, even a hidden one, would
            // show here.
            QCOMPARE(filesIn(desktop), QStringList{fileName});
            QCOMPARE(run->fakes.messages.shown.size(), 1);
            QVERIFY(dialog->isVisible());
            // The whole name is selected, so typing replaces it at once.
            QCOMPARE(dialog->txtFileName->selectedText(), u"MP3 List"_s);
            QCOMPARE(run->context.busy(), UiHub::Busy::Idle);
        } else {
            // The old content has no "Song" in it, so finding it proves that the file was
            // rewritten.
            QVERIFY(ReadWholeFile(desktop.filePath(fileName)).contains("Song"));
            // The question, then the notice that the list was created.
            QCOMPARE(run->fakes.messages.shown.size(), 2);
            QTRY_VERIFY(run->context.list.isNull());
        }
    }

    void listDialogRefusesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addRow("empty") << QString() << u"Name required"_s;
        QTest::addRow("separator") << u"../outside"_s << u"Songhound - List"_s;
        QTest::addRow("dot dot") << u".."_s << u"Songhound - List"_s;
    }
    void listDialogRefusesNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        touchPath(m_music->path() + u"/a.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmList* dialog = openList(*run);
        dialog->txtFileName->setText(name);
        QTest::mouseClick(dialog->cmdHTML, Qt::LeftButton);
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, title);
        QVERIFY(dialog->isVisible()); // stays open for another name
        QCOMPARE(run->context.list.data(), dialog);
        QVERIFY(filesIn(desktop).isEmpty());
        // filesIn() sees only the desktop folder itself; "../outside" would have landed beside it.
        QVERIFY(!QFileInfo::exists(desktop.path() + u"/../outside.html"_s));
    }

    void listDialogStopWritesNothing()
    {
        touchPath(m_music->path() + u"/a.mp3"_s);
        QTemporaryDir desktop;
        auto run = listRun(desktop);
        frmMain& main = *run->main;
        // The missing folder comes first, with "*" between the entries, so its error appears in
        // the middle of the run while m_music is still to be read. That gives the test a fixed
        // moment to act in, and a song that would be listed if Stop had no effect.
        run->state.FolderList = u"/no/such/folder*"_s + m_music->path();
        frmList* dialog = openList(*run);
        bool secondRunsIgnored = false;
        // Called while a message is up. secondRunsIgnored starts as false, so the test also fails
        // if the folder error never appears.
        run->fakes.messages.whileShown = [&](const ShownMessage& m) {
            if (m.title != u"Folder/Drive Error"_s)
                return;
            // Neither a second list nor a search starts while this one runs.
            const QPointer<frmWait> progress = run->context.wait;
            openList(*run);
            // click() emits the signal without any mouse event, so it reaches the button although
            // the dialog is hidden.
            dialog->cmdHTML->click();
            main.Search();
            // The same dialog, still hidden, and the same progress window: a second run would have
            // changed one of them or set the main window searching.
            secondRunsIgnored = run->context.list.data() == dialog && dialog->isHidden()
                                && !main.IsSearching() && run->context.wait == progress;
            // On failure this returns from the lambda only, but the failure is recorded and the
            // null pointer below is not used.
            QVERIFY(run->context.wait);
            QTest::mouseClick(run->context.wait->cmdStop, Qt::LeftButton);
        };
        QTest::mouseClick(dialog->cmdMakeList, Qt::LeftButton);
        QVERIFY(run->idle());
        QCOMPARE(run->fakes.messages.shown.size(), 1); // the error only: a stopped run says nothing more
        QVERIFY(secondRunsIgnored);
        QVERIFY(filesIn(desktop).isEmpty());
        QCOMPARE(run->context.busy(), UiHub::Busy::Idle); // finished: the next run starts clear
        QVERIFY(main.picSearch->isVisible() && !main.picStop->isVisible());
        QTRY_VERIFY(run->context.list.isNull());
        QTRY_VERIFY(run->context.wait.isNull());
    }
};

SH_UI_TEST(tst_listwindow)
#include "tst_listwindow.moc"
