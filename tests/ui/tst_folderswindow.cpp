// The Set Folders window, opened from the main window.

#include "runfolders.h"

#include "core/savefile.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"
#include "support/uitests.h"
#include "ui/frmfolders.h"
#include "ui/frmmain.h"
#include "ui/uihub.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Drives the folder dialog from the main window's menu and follows a choice to the places it ends
// up: the settings file, the run's state and the label on the main window. Each test builds a Run
// from prepared settings, starts it, triggers submnuFolders and works on run->context.folders.
// That pointer goes null some time after the dialog closes, so the tests wait for it before they
// open the dialog again. A folder list is stored on OK, while the whole-computer choice stays in
// memory.
class tst_folderswindow : public QObject, RunFolders {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, so the folders are renewed
    // ahead of each one.
    void init() { renewFolders(); }

    void setFoldersOk()
    {
        auto run = welcomedRun(foldersSetting(u"/old"_s));
        frmMain& main = run->start();
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), u"Select Folders"_s);
        QCOMPARE(f->txtFolders->text(), u"/old"_s);
        QVERIFY(f->chkIncludeSubFolders->isChecked());
        QVERIFY(f->txtFolders->isEnabled());
        QCOMPARE(f->chkWholePC->toolTip(), u"Not recommended - Slows down searches"_s);
        f->txtFolders->setText(u"*/Music*/MP3 Folder*"_s);
        f->chkIncludeSubFolders->setChecked(false);
        QTest::mouseClick(f->cmdOKfolders, Qt::LeftButton);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"SearchFolder"_s), u"/Music*/MP3 Folder"_s);
        QCOMPARE(run->ini(u"MusicSearch"_s, u"IncludeSubFldrs"_s), u"No"_s);
        QCOMPARE(run->state.FolderList, u"/Music*/MP3 Folder"_s);
        QCOMPARE(run->state.IncludeSubFolders, u"No"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"/Music*/MP3 Folder"_s);
        // The dialog may be deleted only when events are next handled, hence the retrying check.
        // From here on f must not be used.
        QTRY_VERIFY(!run->context.folders);
        QVERIFY(run->fakes.messages.shown.isEmpty());

        // An emptied list is stored, and the user is told.
        run->action(u"submnuFolders"_s)->trigger();
        QTest::mouseClick(run->context.folders->cmdClear, Qt::LeftButton);
        QCOMPARE(run->context.folders->txtFolders->text(), QString());
        QVERIFY(!run->context.folders->chkIncludeSubFolders->isChecked());
        QTest::mouseClick(run->context.folders->cmdOKfolders, Qt::LeftButton);
        // The count runs over the whole test, so 1 also shows that the first OK was silent.
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Folders"_s);
        QCOMPARE(run->fakes.messages.shown[0].text, u"You have not set any folders to search"_s);
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::Information);
        QCOMPARE(main.lblFoldersSet->text(), u"No folder path currently set"_s);
        // The raw bytes show that the key stays in the file with an empty value.
        QVERIFY(ReadWholeFile(settingsFile()).contains("SearchFolder=\r\n"));
    }

    void setFoldersCancelAndBrowse()
    {
        auto run = welcomedRun(foldersSetting(QString()));
        run->start();
        // Taken after start(), because starting can itself write to the settings file.
        const QByteArray before = ReadWholeFile(settingsFile());
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        // The fake picker hands out its queued folders in order. With two queued, the third click
        // finds none left, which stands for a cancelled picker.
        run->fakes.folderPicker.folders.enqueue(u"/d/Pop"_s);
        run->fakes.folderPicker.folders.enqueue(u"/e/Rock"_s);
        QTest::mouseClick(f->cmdBrowseform, Qt::LeftButton);
        QTest::mouseClick(f->cmdBrowseform, Qt::LeftButton);
        QTest::mouseClick(f->cmdBrowseform, Qt::LeftButton); // cancelled: adds nothing
        QCOMPARE(f->txtFolders->text(), u"/e/Rock*/d/Pop"_s);
        QCOMPARE(run->fakes.folderPicker.titles.value(0), u"Select your Folder"_s);
        f->chkIncludeSubFolders->setChecked(false);
        QTest::mouseClick(f->cmdFolderCancel, Qt::LeftButton);
        QTRY_VERIFY(!run->context.folders);
        QCOMPARE(ReadWholeFile(settingsFile()), before); // nothing written
        QVERIFY(run->state.FolderList.isEmpty());
    }

    void wholeComputerTickedAndUnticked()
    {
        auto run = welcomedRun(foldersSetting(u"/music"_s));
        frmMain& main = run->start();
        const QByteArray before = ReadWholeFile(settingsFile());

        // Ticked, then cancelled: stays off.
        run->action(u"submnuFolders"_s)->trigger();
        QTest::mouseClick(run->context.folders->chkWholePC, Qt::LeftButton);
        QVERIFY(!run->context.folders->txtFolders->isEnabled());
        QCOMPARE(run->fakes.messages.shown.size(), 1);
        QCOMPARE(run->fakes.messages.shown[0].title, u"Songhound - Whole Computer Search"_s);
        QVERIFY(run->fakes.messages.shown[0].text.startsWith(
            u"This will search all the drives on your computer (except A:), including mapped network drives if there are any.\r\n\r\n"_s));
        QVERIFY(run->fakes.messages.shown[0].text.endsWith(
            u"it will only stay ticked this session.\r\nIt will be reset to un-ticked next time you run Songhound."_s));
        QCOMPARE(run->fakes.messages.shown[0].icon, MsgIcon::None);
        QTest::mouseClick(run->context.folders->cmdFolderCancel, Qt::LeftButton);
        // Ticking the box shows the message at once but reaches the state only through OK. The
        // state is the text "True" or "False", not a bool.
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QTRY_VERIFY(!run->context.folders);

        // Ticked and OK: on for this run, nothing written, the sub-folder box not taken over.
        run->action(u"submnuFolders"_s)->trigger();
        QTest::mouseClick(run->context.folders->chkWholePC, Qt::LeftButton);
        // Unticked on purpose: with the whole computer chosen, OK leaves IncludeSubFolders at
        // "Yes", so the stored folder choice survives this session.
        run->context.folders->chkIncludeSubFolders->setChecked(false);
        QTest::mouseClick(run->context.folders->cmdOKfolders, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"True"_s);
        QCOMPARE(run->state.IncludeSubFolders, u"Yes"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"Whole Computer"_s);
        QCOMPARE(ReadWholeFile(settingsFile()), before);
        QTRY_VERIFY(!run->context.folders);

        // Opened again: ticked, list disabled, no message; unticking turns it off at once.
        run->action(u"submnuFolders"_s)->trigger();
        frmFolders* f = run->context.folders;
        QVERIFY(f->chkWholePC->isChecked());
        QVERIFY(!f->txtFolders->isEnabled());
        // The two messages come from the two ticks made by mouse. Opening the dialog with the box
        // already ticked must not add a third.
        QCOMPARE(run->fakes.messages.shown.size(), 2);
        // Unlike ticking, unticking changes the state without waiting for OK, so the Cancel that
        // follows does not bring "True" back.
        QTest::mouseClick(f->chkWholePC, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QVERIFY(f->txtFolders->isEnabled());
        QTest::mouseClick(f->cmdFolderCancel, Qt::LeftButton);
        QCOMPARE(run->state.WholePCSearch, u"False"_s);
        QCOMPARE(main.lblFoldersSet->text(), u"Whole Computer"_s); // until the next OK
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc file has to be included after
// it.
SH_UI_TEST(tst_folderswindow)
#include "tst_folderswindow.moc"
