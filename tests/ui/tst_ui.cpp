#include "core/appstate.h"
#include "support/fakeseams.h"
#include "ui/frmlist.h"
#include "ui/frmmain.h"
#include "ui/frmwait.h"
#include "ui/uicontext.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

/** Scripted message boxes that also let a test act while a box is open. */
struct ActingMessages final : IMessages {
    ScriptedMessages scripted;
    std::function<void(const ShownMessage&)> whileShown;
    MsgAnswer ShowMessage(const QString& title, const QString& text, MsgIcon icon,
                          MsgButtons buttons, QObject* parent = nullptr) override
    {
        const MsgAnswer answer = scripted.ShowMessage(title, text, icon, buttons, parent);
        if (whileShown)
            whileShown(scripted.shown.last());
        return answer;
    }
};

/** A main window with a temporary data folder, desktop and music folder, and the Make List dialog. */
struct ListDialogRig {
    QTemporaryDir data;
    QTemporaryDir desktop;
    QTemporaryDir music;
    AppState state;
    FakeSeams fakes;
    ActingMessages messages;
    Seams seams{fakes.shell, messages, fakes.folderPicker, fakes.pauses,
                fakes.beep,  fakes.desktop, fakes.drives};
    UiContext context{state, seams};
    frmMain main{context};

    ListDialogRig()
    {
        state.DataFolder = data.path() + u'/';
        state.FolderList = music.path();
        state.IncludeSubFolders = u"Yes"_s;
        fakes.desktop.folder = desktop.path();
        context.main = &main;
        main.show();
    }
    ~ListDialogRig()
    {
        if (context.list)
            delete context.list.data();
    }
    bool addSong(const QString& relative)
    {
        const QString path = music.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    }
    frmList* open()
    {
        ShowListDialog(context);
        return context.list.data();
    }
    QStringList desktopFiles() const { return QDir(desktop.path()).entryList(QDir::Files); }
    QByteArray desktopFile(const QString& name) const
    {
        QFile f(desktop.path() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<ShownMessage>& shown() { return messages.scripted.shown; }
};

template <typename T>
T* control(QWidget* window, const QString& name)
{
    return window ? window->findChild<T*>(name) : nullptr;
}

} // namespace

class tst_ui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowCaption()
    {
        QTemporaryDir data;
        AppState state;
        state.DataFolder = data.path() + u'/';
        FakeSeams fakes;
        UiContext context(state, fakes.seams);
        frmMain main(context);
        QCOMPARE(main.objectName(), u"frmMain"_s);
        QCOMPARE(main.windowTitle(), u"Songhound"_s);
    }

    // ---- Make List dialog ----

    void listDialogControls()
    {
        ListDialogRig rig;
        frmList* dialog = rig.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), u"frmList"_s);
        QCOMPARE(dialog->windowTitle(), u"Make List"_s);
        QVERIFY(dialog->isVisible());
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<QPair<QString, QString>> texts{
            {u"lblList1"_s, u"Songs will be listed from the folders currently selected."_s},
            {u"cmdMakeList"_s, u"Text List"_s},
            {u"Label1"_s, u"Makes a plain text file      *.txt"_s},
            {u"cmdHTML"_s, u"HTML List"_s},
            {u"Label2"_s, u"Makes an HTML file        *.html"_s},
            {u"Label3"_s, u"List Name"_s},
            {u"cmdCancel"_s, u"Cancel"_s}};
        for (const auto& [name, text] : texts) {
            QWidget* w = control<QWidget>(dialog, name);
            QVERIFY2(w, qPrintable(name));
            const QString shown = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                           : qobject_cast<QPushButton*>(w)->text();
            QCOMPARE(shown, text);
        }
        QCOMPARE(control<QLineEdit>(dialog, u"txtFileName"_s)->text(), u"MP3 List"_s);

        // Opening again brings the same dialog forward; Cancel unloads it.
        QCOMPARE(rig.open(), dialog);
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(rig.context.list.isNull());
        QVERIFY(rig.desktopFiles().isEmpty());
    }

    void listDialogMakesTheTextList()
    {
        ListDialogRig rig;
        QVERIFY(rig.addSong(u"b.mp3"_s));
        QVERIFY(rig.addSong(u"A.mp3"_s));
        QVERIFY(rig.addSong(u"sub/c.MP3"_s));
        // A Results window open from an earlier search is unloaded.
        QPointer<QWidget> results = new QWidget;
        results->setObjectName(u"frmResults"_s);
        results->setAttribute(Qt::WA_DeleteOnClose);
        results->show();
        rig.state.CancelFlag = true; // left over: cleared when the run starts
        bool waitShownWithStop = false;

        frmList* dialog = rig.open();
        QLineEdit* name = control<QLineEdit>(dialog, u"txtFileName"_s);
        name->clear();
        QTest::keyClicks(name, u"My Songs"_s);
        // The progress window shows while the list is made, with Stop.
        QTimer::singleShot(0, [&] {
            if (rig.context.wait) {
                waitShownWithStop = rig.context.wait->cmdStop->isVisible()
                                    && rig.context.wait->Label1->text() == u"Searching...."_s;
            }
        });
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdMakeList"_s), Qt::LeftButton);

        const QByteArray doc = rig.desktopFile(u"My Songs.txt"_s);
        QVERIFY(doc.contains("\r\nThere were 3 songs found in... \r\n" + rig.music.path().toUtf8()
                             + "\r\n"));
        QVERIFY(doc.endsWith("\r\n\r\nA\r\nb\r\nc\r\n\r\n"));
        QCOMPARE(rig.shown().size(), 1);
        QCOMPARE(rig.shown().first().title, u"Songhound - List"_s);
        QCOMPARE(rig.shown().first().text,
                 u"The file 'My Songs.txt' has been created and placed on your desktop"_s);
        QVERIFY(waitShownWithStop);
        QVERIFY(!rig.state.CancelFlag);
        QTRY_VERIFY(rig.context.list.isNull()); // FinishList unloads the dialog
        QTRY_VERIFY(rig.context.wait.isNull());
        QTRY_VERIFY(results.isNull());
    }

    void listDialogMakesTheHtmlList()
    {
        ListDialogRig rig;
        QVERIFY(rig.addSong(u"R&B/<b>&\"x\".mp3"_s));
        QVERIFY(rig.addSong(u"Song.mp3"_s));
        frmList* dialog = rig.open();
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdHTML"_s), Qt::LeftButton);
        const QStringList lines = QString::fromUtf8(rig.desktopFile(u"MP3 List.html"_s)).split(u"\r\n"_s);
        QCOMPARE(lines.size(), 9); // 8 lines and the empty text after the last CR LF
        QCOMPARE(lines.at(5), u"<a href=\"file://"_s + rig.music.path()
                                  + u"/R%26B/%3Cb%3E%26%22x%22.mp3\">&lt;b&gt;&amp;&quot;x&quot;</a><br>"_s);
        QCOMPARE(QUrl(lines.at(5).section(u'"', 1, 1)).toLocalFile(),
                 rig.music.path() + u"/R&B/<b>&\"x\".mp3"_s);
        QCOMPARE(lines.at(6), u"<a href=\"file://"_s + rig.music.path() + u"/Song.mp3\">Song</a><br>"_s);
        QCOMPARE(rig.shown().last().text,
                 u"The file 'MP3 List.html' has been created and placed on your desktop"_s);
        QTRY_VERIFY(rig.context.list.isNull());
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
        ListDialogRig rig;
        QVERIFY(rig.addSong(u"a.mp3"_s));
        frmList* dialog = rig.open();
        QLineEdit* box = control<QLineEdit>(dialog, u"txtFileName"_s);
        box->setText(name);
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdHTML"_s), Qt::LeftButton);
        QCOMPARE(rig.shown().size(), 1);
        QCOMPARE(rig.shown().first().title, title);
        QVERIFY(dialog->isVisible()); // stays open for another name
        QCOMPARE(rig.context.list.data(), dialog);
        QVERIFY(rig.desktopFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(rig.desktop.path() + u"/../outside.html"_s));
    }

    void listDialogStopWritesNothing()
    {
        ListDialogRig rig;
        QVERIFY(rig.addSong(u"a.mp3"_s));
        rig.state.FolderList = u"/no/such/folder*"_s + rig.music.path();
        // Main window controls the run hides and brings back.
        auto* picSearch = new QWidget(&rig.main);
        picSearch->setObjectName(u"picSearch"_s);
        auto* cmdSearch = new QPushButton(&rig.main);
        cmdSearch->setObjectName(u"cmdSearch"_s);
        auto* picStop = new QWidget(&rig.main);
        picStop->setObjectName(u"picStop"_s);
        bool searchHidden = false;
        bool dialogHidden = false;
        bool secondOpenIgnored = false;
        frmList* dialog = rig.open();
        rig.messages.whileShown = [&](const ShownMessage& m) {
            if (m.title != u"Folder/Drive Error"_s)
                return;
            searchHidden = picSearch->isHidden() && cmdSearch->isHidden();
            dialogHidden = dialog->isHidden();
            ShowListDialog(rig.context); // a second list while this one runs: ignored
            secondOpenIgnored = rig.context.list.data() == dialog && dialog->isHidden();
            QVERIFY(rig.context.wait);
            QTest::mouseClick(rig.context.wait->cmdStop, Qt::LeftButton);
        };
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdMakeList"_s), Qt::LeftButton);
        QCOMPARE(rig.shown().size(), 1); // the error only: a stopped run says nothing more
        QVERIFY(searchHidden);
        QVERIFY(dialogHidden);
        QVERIFY(secondOpenIgnored);
        QVERIFY(rig.desktopFiles().isEmpty());
        QVERIFY(!rig.state.CancelFlag);
        QVERIFY(picSearch->isVisibleTo(&rig.main) && cmdSearch->isVisibleTo(&rig.main));
        QVERIFY(!picStop->isVisibleTo(&rig.main));
        QTRY_VERIFY(rig.context.list.isNull());
        QTRY_VERIFY(rig.context.wait.isNull());
    }
};

QTEST_MAIN(tst_ui)
#include "tst_ui.moc"
