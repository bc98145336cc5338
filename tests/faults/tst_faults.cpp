// Writes that fail half-way: a write error, a full disk (both through the
// write layer's test fault, and the kernel's own file size limit), and a
// process killed between writing the temporary file and the rename. Each
// leaves the previous file whole, a failure the user caused reaches the user,
// and nothing the user did not ask for changes.

#include "appearance/customini.h"
#include "appearance/customkeys.h"
#include "core/appstate.h"
#include "core/cancelflag.h"
#include "core/datafolder.h"
#include "core/inifile.h"
#include "core/savefile.h"
#include "core/settingskeys.h"
#include "core/startup.h"
#include "core/writefault.h"
#include "favorites/favorites.h"
#include "lists/listmaker.h"
#include "lists/listprogress.h"
#include "search/foldersettings.h"
#include "support/fakeseams.h"
#include "support/musictree.h"
#include "support/snapshot.h"
#include "support/testfiles.h"
#include "ui/frmcustom.h"
#include "ui/frmfavorites.h"
#include "ui/frmfolders.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmschemes.h"
#include "ui/schemeapplier.h"
#include "ui/frmresults.h"
#include "ui/uihub.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QUrl>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;
namespace K = SettingsKeys;

namespace {

/** Disarms the fault when a test ends, failed or not. */
struct FaultGuard {
    explicit FaultGuard(const WriteFault& fault) { SetWriteFaultForTests(fault); }
    ~FaultGuard() { SetWriteFaultForTests({}); }
};

const QByteArray kSettings = "[MusicSearch]\r\nSearchFolder=/music*/media/usb\r\nIncludeSubFldrs=Yes\r\n"
                             "\r\n[Settings]\r\nRememberLast=1\r\nLastSearch=qu+bo\r\nStartTray=0\r\n";
const QByteArray kFavorites = "/music/a.mp3\r\n/music/b.mp3\r\n/music/c.mp3\r\n";

/** The rows of one write failing each way: columns kind and afterBytes. */
void addFaultRows(qint64 halfWay)
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("afterBytes");
    QTest::addRow("write error at once") << int(WriteFaultKind::WriteError) << qint64(0);
    QTest::addRow("disk full half-way") << int(WriteFaultKind::DiskFull) << halfWay;
    QTest::addRow("disk full at the end") << int(WriteFaultKind::DiskFull) << qint64(1 << 20);
    QTest::addRow("stopped before the rename") << int(WriteFaultKind::Interrupted) << qint64(0);
}

QString writeChild()
{
    return QStringLiteral(SH_WRITECHILD_PATH);
}

/**
 * A folder whose file system has no room left while the disk is full. Where
 * this process may mount (as root), a 64 KiB tmpfs is mounted on the folder
 * and filled up; elsewhere the kernel's file size limit of this process is
 * lowered to a few bytes while the disk is full (a write beyond it fails as on
 * a full disk; SIGXFSZ is ignored meanwhile). Either way a small file, which
 * is buffered until the end, cannot be written. Unmounted when it goes.
 */
class FullDisk {
public:
    explicit FullDisk(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                            "size=64k,mode=0700")
                    == 0;
    }
    ~FullDisk()
    {
        setRoom(true);
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return m_mounted; }

    /** Takes the room away (false: there is room again). */
    void setRoom(bool room)
    {
        if (m_mounted) {
            const QByteArray filler = m_folder + "/filler";
            if (room) {
                ::unlink(filler.constData());
                return;
            }
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            QVERIFY(fd >= 0);
            const QByteArray block(4096, 'f');
            for (qsizetype size = block.size(); size > 0; size /= 2) {
                while (::write(fd, block.constData(), size) == size) {
                }
            }
            ::close(fd);
            return;
        }
        if (room) {
            if (m_limited) {
                QCOMPARE(::setrlimit(RLIMIT_FSIZE, &m_saved), 0);
                ::signal(SIGXFSZ, m_savedHandler);
                m_limited = false;
            }
            return;
        }
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        m_savedHandler = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{16, m_saved.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        m_limited = true;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_saved{};
    sighandler_t m_savedHandler = SIG_DFL;
};

} // namespace

class tst_faults : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    AppState m_state;

    QString dataFile(const char* name) const { return m_state.DataFile(QString::fromLatin1(name)); }
    /** A search's result of count songs, for a Results window (no Auto-Play). */
    void setResults(int count)
    {
        // Real files (playlists and favourites take files only), in a sub-folder
        // that the snapshots of the data folder leave out.
        for (int i = 0; i < count; ++i) {
            m_state.ResultPaths.append(m_dir->filePath(u"music/Song %1.mp3"_s.arg(i)));
            touchPath(m_state.ResultPaths.last());
        }
        m_state.ResultCount = m_state.ResultPaths.size();
        m_state.AutoPlayAllFlag = u"False"_s;
    }

    /** Starts the main window as for a user who has seen the welcome. */
    void startUp(frmMain& main)
    {
        touch(m_dir->filePath(u".welcomed"_s));
        main.SetTrayAvailable(true);
        main.SetProcessEnd([] {});
        main.StartUp();
    }

private Q_SLOTS:
    void init()
    {
        SetWriteFaultForTests({});
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = AppState();
        m_state.DataFolder = m_dir->path() + u'/';
        writeBytes(dataFile(DataFiles::kSettings), kSettings);
        writeBytes(dataFile(DataFiles::kFavorites), kFavorites);
        writeBytes(dataFile(DataFiles::kFavoritesRandom), "/music/old shuffle.mp3\r\n");
    }

    // The fault seam itself: which call fails, and the reason given.
    void faultFiresOnceAtItsCall()
    {
        const QString file = m_dir->filePath(u"x.txt"_s);
        FaultGuard fault({WriteFaultKind::DiskFull, 2, 3});
        QVERIFY(WriteFileAtomically(file, "first"));
        QString error;
        QVERIFY(!WriteFileAtomically(file, "second", &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(ReadWholeFile(file), QByteArray("first"));
        QVERIFY(WriteFileAtomically(file, "third"));
        QCOMPARE(ReadWholeFile(file), QByteArray("third"));
        QCOMPARE(WriteCallsForTests(), 3);
    }

    void settingsWriteFails_data()
    {
        addFaultRows(kSettings.size() / 2);
    }

    void settingsWriteFails()
    {
        QFETCH(int, kind);
        QFETCH(qint64, afterBytes);
        const auto before = snapshot(m_dir->path());
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            QString value = u"queen"_s;
            QVERIFY(!WriteIniValue(m_state.SettingsFile(), K::Settings::kSection, K::Settings::kLastSearch, value));
        }
        QCOMPARE(snapshot(m_dir->path()), before); // no temporary file left either
        QCOMPARE(ReadIniValue(m_state.SettingsFile(), K::Settings::kSection, K::Settings::kLastSearch), u"qu+bo"_s);

        // The Set Folders dialog's OK: the second value fails. The file holds
        // the first new value and every old line; the run goes on with what
        // the user set, also when a search reads the sub-folder choice again.
        {
            FaultGuard fault({WriteFaultKind(kind), 2, afterBytes});
            QVERIFY(!SaveFolderSettings(m_state, u"/new/music"_s, false));
        }
        QCOMPARE(m_state.FolderList, u"/new/music"_s);
        QCOMPARE(ReloadIncludeSubFolders(m_state), u"No"_s);
        QByteArray expected = kSettings;
        expected.replace("/music*/media/usb", "/new/music");
        QCOMPARE(ReadWholeFile(m_state.SettingsFile()), expected);

        // Start in Tray, LastSearch and the shut-down's AutoPlayAll: the same.
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            QVERIFY(!WriteStartTray(m_state, true));
        }
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            WriteLastSearch(m_state, u"abba"_s);
        }
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            m_state.AutoPlayAllFlag = u"True"_s;
            ClearRunStateAndSaveAutoPlay(m_state);
        }
        QCOMPARE(ReadWholeFile(m_state.SettingsFile()), expected);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void favoritesWritesFail_data()
    {
        addFaultRows(20);
    }

    void favoritesWritesFail()
    {
        QFETCH(int, kind);
        QFETCH(qint64, afterBytes);
        const auto before = snapshot(m_dir->path());

        QString error;
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            QVERIFY(!AppendFavorite(m_state, u"/music/new.mp3"_s, &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(snapshot(m_dir->path()), before);

        error.clear();
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            QVERIFY(!ClearFavoritesFile(m_state, &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(snapshot(m_dir->path()), before);

        // Playing shuffled: the shuffled copy cannot be written. The user is
        // told why, nothing is handed to the player, both files stay as they were.
        FakeSeams fakes;
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QVERIFY(fakes.shell.calls.isEmpty());
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Favorites"_s);
        QVERIFY(fakes.messages.shown[0].text.startsWith(
            u"The playlist could not be written:\r\n"_s + dataFile(DataFiles::kFavoritesRandom) + u"\r\n\r\n"_s));
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::Warning);
    }

    void shuffledPlayWithoutAFavoritesFile()
    {
        // The favourites file is made empty first (call 1); the shuffled
        // copy's write (call 2) fails: the user hears of it and of the empty list.
        QFile::remove(dataFile(DataFiles::kFavorites));
        FakeSeams fakes;
        {
            FaultGuard fault({WriteFaultKind::DiskFull, 2, 0});
            PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
            QCOMPARE(WriteCallsForTests(), 2);
        }
        QCOMPARE(ReadWholeFile(dataFile(DataFiles::kFavorites)), QByteArray());
        QCOMPARE(ReadWholeFile(dataFile(DataFiles::kFavoritesRandom)), QByteArray("/music/old shuffle.mp3\r\n"));
        QCOMPARE(fakes.messages.shown.size(), 2);
        QVERIFY(fakes.messages.shown[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        QVERIFY(fakes.messages.shown[1].text.startsWith(u"There is currently no songs"_s));
        QVERIFY(fakes.shell.calls.isEmpty());
    }

    void clearFavoritesFromTheMenuFails()
    {
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        frmMain main(context);
        startUp(main);
        const auto before = snapshot(m_dir->path());
        auto* clear = main.findChild<QAction*>(u"submnuClearFav"_s);
        QVERIFY(clear);
        {
            FaultGuard fault({WriteFaultKind::DiskFull, 1, 0});
            clear->trigger();
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Favorites"_s);
        QCOMPARE(fakes.messages.shown[0].text, u"The Favorites list could not be cleared.\r\n\r\n"_s
                                                   + QString::fromLocal8Bit(std::strerror(ENOSPC)));
        clear->trigger(); // without the fault it works
        QCOMPARE(ReadWholeFile(dataFile(DataFiles::kFavorites)), QByteArray());
        QCOMPARE(fakes.messages.shown.size(), 1);
    }

    void resultsPlaylistWriteFails_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("afterBytes");
        for (const auto& [button, file] : {std::pair{"cmdPlayAll", DataFiles::kResultsPlaylist},
                                           std::pair{"cmdRandom", DataFiles::kResultsRandomPlaylist}}) {
            QTest::addRow("%s: write error at once", button)
                << QString::fromLatin1(button) << QString::fromLatin1(file) << int(WriteFaultKind::WriteError) << qint64(0);
            QTest::addRow("%s: disk full half-way", button)
                << QString::fromLatin1(button) << QString::fromLatin1(file) << int(WriteFaultKind::DiskFull) << qint64(40);
            QTest::addRow("%s: stopped before the rename", button)
                << QString::fromLatin1(button) << QString::fromLatin1(file) << int(WriteFaultKind::Interrupted) << qint64(0);
        }
    }

    void resultsPlaylistWriteFails()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(qint64, afterBytes);
        writeBytes(m_state.DataFile(file), "/music/old playlist.mp3\r\n");
        setResults(5);
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        frmResults results(context);
        results.show();
        QCOMPARE(results.RowCount(), 5);
        const auto before = snapshot(m_dir->path());
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            auto* play = results.findChild<QPushButton*>(button);
            QVERIFY(play);
            play->click();
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QVERIFY(fakes.shell.calls.isEmpty());
        QCOMPARE(fakes.messages.shown.size(), 1);
        const ShownMessage& m = fakes.messages.shown[0];
        QCOMPARE(m.title, u"Songhound - Playlist"_s);
        QCOMPARE(m.icon, MsgIcon::Warning);
        QVERIFY(m.text.startsWith(u"The playlist could not be written:\r\n"_s + m_state.DataFile(file)));
        QVERIFY(m.text.endsWith(u"No songs were handed to the player."_s));
        // No Play cell says "Yes": nothing was played.
        auto* list = results.findChild<QTreeWidget*>(u"ListView1"_s);
        QVERIFY(list);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            QVERIFY(list->topLevelItem(row)->text(1).isEmpty());
    }

    void addingResultsToFavoritesFails()
    {
        setResults(3);
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        frmResults results(context);
        results.show();
        const auto before = snapshot(m_dir->path());
        m_state.SelectedSongPath = m_state.ResultPaths[1];
        for (const QString& entry : {u"mnuFavorites"_s, u"mnuAllFavorites"_s}) {
            FaultGuard fault({WriteFaultKind::DiskFull, 1, 20});
            auto* action = results.findChild<QAction*>(entry);
            QVERIFY(action);
            action->trigger();
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QCOMPARE(fakes.messages.shown.size(), 2);
        for (const ShownMessage& m : fakes.messages.shown) {
            QCOMPARE(m.title, u"Favorites"_s);
            QCOMPARE(m.text, u"The songs could not be added to the Favorites list.\r\n\r\n"_s
                                 + QString::fromLocal8Bit(std::strerror(ENOSPC)));
        }
    }

    void favoritesWindowSaveFails_data()
    {
        addFaultRows(20);
    }

    void favoritesWindowSaveFails()
    {
        QFETCH(int, kind);
        QFETCH(qint64, afterBytes);
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        auto* window = new frmFavorites(context);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmFavorites> favorites = window;
        favorites->show();
        QCOMPARE(favorites->RowCount(), 3);
        const auto before = snapshot(m_dir->path());
        const QString expectedText = u"The Favorites list could not be saved:\r\n"_s
                                     + QDir::toNativeSeparators(dataFile(DataFiles::kFavorites)) + u"\r\n\r\n"_s;

        // The user removed a song; the save fails: the file keeps all three,
        // the window keeps the user's two, and the user is told.
        favorites->RemoveFavoriteRow(2);
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            QVERIFY(!favorites->SaveFavorites());
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QCOMPARE(favorites->RowCount(), 2);
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Favorites"_s);
        QVERIFY(fakes.messages.shown[0].text.startsWith(expectedText));
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::Warning);

        // Refresh saves first: it fails the same way and keeps the rows.
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            QVERIFY(!favorites->RefreshFavorites());
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QCOMPARE(favorites->RowCount(), 2);
        QCOMPARE(fakes.messages.shown.size(), 2);

        // Closing saves the rows: it fails, says so, and the file is whole.
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            favorites->close();
        }
        QTRY_VERIFY(favorites.isNull());
        QCOMPARE(snapshot(m_dir->path()), before);
        QCOMPARE(fakes.messages.shown.size(), 3);
        QVERIFY(fakes.messages.shown[2].text.startsWith(expectedText));
    }

    void randomSettingOfTheFavoritesWindowFails()
    {
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        frmFavorites favorites(context);
        favorites.show();
        const auto before = snapshot(m_dir->path());
        auto* random = favorites.findChild<QCheckBox*>(u"chkRandom"_s);
        QVERIFY(random);
        QVERIFY(!random->isChecked());
        {
            FaultGuard fault({WriteFaultKind::DiskFull, 1, 10});
            random->click();
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        QCOMPARE(m_state.RandomFavOption, u"1"_s); // holds for this run, as the message says
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Favorites"_s);
        QVERIFY(fakes.messages.shown[0].text.startsWith(u"The setting could not be written to Settings.ini."_s));
    }

    // The Set Folders dialog and the Start in Tray entry tell the user.
    void folderAndTrayChoicesFail()
    {
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        frmMain main(context);
        startUp(main);
        const auto before = snapshot(m_dir->path());
        main.findChild<QAction*>(u"submnuFolders"_s)->trigger();
        QVERIFY(context.folders);
        context.folders->txtFolders->setText(u"/new/music"_s);
        {
            FaultGuard fault({WriteFaultKind::DiskFull, 1, 5});
            context.folders->cmdOKfolders->click();
        }
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Songhound - Settings"_s);
        QCOMPARE(m_state.FolderList, u"/new/music"_s);
        QCOMPARE(main.findChild<QLabel*>(u"lblFoldersSet"_s)->text(), u"/new/music"_s);

        auto* startTray = main.findChild<QAction*>(u"mnuStartTray"_s);
        QVERIFY(!startTray->isChecked());
        {
            FaultGuard fault({WriteFaultKind::WriteError, 1, 0});
            startTray->trigger();
        }
        QCOMPARE(fakes.messages.shown.size(), 2);
        QCOMPARE(fakes.messages.shown[1].title, u"Songhound - Settings"_s);
        QVERIFY(startTray->isChecked());
        QCOMPARE(snapshot(m_dir->path()), before);
    }

    // The appearance settings: the Color Schemes choice, the Options boxes,
    // the Customise dialog, a dropped background picture and the search box's
    // place. The write that fails keeps the file's old value, the user is told,
    // and what they chose holds for the run.
    void appearanceWritesFail_data()
    {
        addFaultRows(20);
    }

    void appearanceWritesFail()
    {
        QFETCH(int, kind);
        QFETCH(qint64, afterBytes);
        const WriteFault failFirst{WriteFaultKind(kind), 1, afterBytes};
        FakeSeams fakes;
        UiHub context{m_state, fakes.seams};
        frmMain main(context);
        startUp(main);
        const QString custom = CustomIniFile(m_state);
        QVERIFY(QFile::exists(custom));
        const auto expectWarning = [&](const QString& file) {
            QCOMPARE(fakes.messages.shown.size(), 1);
            QCOMPARE(fakes.messages.shown[0].title, u"Songhound - Settings"_s);
            QVERIFY(fakes.messages.shown[0].text.contains(QDir::toNativeSeparators(file)));
            fakes.messages.shown.clear();
        };

        // Color Schemes: Apply on "Red Back".
        auto before = snapshot(m_dir->path());
        main.findChild<QAction*>(u"submnuSchemes"_s)->trigger();
        QVERIFY(context.schemes);
        {
            FaultGuard fault(failFirst);
            context.schemes->Option1[2]->click();
            context.schemes->cmdOK->click();
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        expectWarning(m_state.SettingsFile());
        QCOMPARE(m_state.CurrentScheme, u"2"_s);
        context.schemes->close();

        // Options: the first of the four values fails, the other three are written.
        main.findChild<QAction*>(u"submnuOptions"_s)->trigger();
        QVERIFY(context.options);
        context.options->chkLastSearch->setChecked(false);
        context.options->chkTrackInfo->setChecked(true);
        {
            FaultGuard fault(failFirst);
            context.options->cmdOK->click();
        }
        expectWarning(m_state.SettingsFile());
        QCOMPARE(ReadIniValue(m_state.SettingsFile(), K::Settings::kSection, K::Settings::kRememberLast), u"1"_s);
        QCOMPARE(ReadIniValue(m_state.SettingsFile(), K::MusicSearch::kSection, K::MusicSearch::kTrackInfo), u"1"_s);
        QCOMPARE(m_state.RememberLastOption, u"0"_s);
        QCOMPARE(snapshot(m_dir->path()).keys(), before.keys()); // no temporary file left

        // Customise: a colour button, then Apply whose first value fails.
        main.findChild<QAction*>(u"submnuSchemes"_s)->trigger();
        context.schemes->cmdCustom->click();
        QVERIFY(context.custom);
        before = snapshot(m_dir->path());
        context.custom->HScrollR->setValue(255);
        {
            FaultGuard fault(failFirst);
            context.custom->cmdLabelColor->click();
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        expectWarning(custom);
        const QString favButton = ReadIniValue(custom, CustomKeys::kSection, CustomKeys::kPlayFavButtonVis);
        context.custom->chkShowFav->setChecked(favButton.isEmpty());
        context.custom->chkTitle->setChecked(true);
        {
            FaultGuard fault(failFirst);
            context.custom->cmdApply->click();
        }
        expectWarning(custom);
        QCOMPARE(ReadIniValue(custom, CustomKeys::kSection, CustomKeys::kPlayFavButtonVis), favButton);
        QCOMPARE(ReadIniValue(custom, CustomKeys::kSection, u"TitleVis"_s), u"1"_s);
        QCOMPARE(main.findChild<QWidget*>(u"picPlayFav"_s)->isVisibleTo(&main), favButton.isEmpty());

        // A dropped picture shows, though its path could not be kept.
        const QString picture = m_dir->filePath(u"back.png"_s);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture, "PNG"));
        before = snapshot(m_dir->path());
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(picture)});
        {
            FaultGuard fault(failFirst);
            QVERIFY(DropPictureOnMain(context, &drop));
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        expectWarning(custom);
        auto* background = main.findChild<QLabel*>(u"imgBG"_s);
        QVERIFY(background && !background->pixmap().isNull());

        // The background's double-click moves the search box all the same.
        auto* search = main.findChild<QWidget*>(u"txtSearch"_s);
        const int top = search->y();
        {
            FaultGuard fault(failFirst);
            ToggleSearchBoxHeight(context);
        }
        QCOMPARE(snapshot(m_dir->path()), before);
        expectWarning(custom);
        QVERIFY(search->y() != top);
    }

    void listWriteFails_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("afterBytes");
        QTest::addColumn<bool>("html");
        for (bool html : {false, true}) {
            const char* k = html ? "html" : "text";
            QTest::addRow("%s: write error at once", k) << int(WriteFaultKind::WriteError) << qint64(0) << html;
            QTest::addRow("%s: disk full half-way", k) << int(WriteFaultKind::DiskFull) << qint64(3000) << html;
            QTest::addRow("%s: stopped before the rename", k) << int(WriteFaultKind::Interrupted) << qint64(0) << html;
        }
    }

    void listWriteFails()
    {
        QFETCH(int, kind);
        QFETCH(qint64, afterBytes);
        QFETCH(bool, html);
        QTemporaryDir music, desktop;
        numberedSongs(music.path(), 200, u"Song number %1.mp3"_s, 0);
        const QString name = html ? u"MP3 List.html"_s : u"MP3 List.txt"_s;
        writeBytes(desktop.filePath(name), "the old list\r\n");
        writeBytes(desktop.filePath(u"other.txt"_s), "not ours\r\n");
        const auto before = snapshot(desktop.path());
        const auto dataBefore = snapshot(m_dir->path());

        FakeSeams fakes;
        fakes.desktop.folder = desktop.path();
        ListProgress progress;
        m_state.FolderList = music.path();
        m_state.IncludeSubFolders = u"Yes"_s;
        ListResult result;
        {
            FaultGuard fault({WriteFaultKind(kind), 1, afterBytes});
            const CancelFlag cancel;
            result = MakeListFile(ListServices{fakes.messages, fakes.drives, fakes.desktop, progress},
                                  ListRequestFromSettings(m_state, html ? ListKind::Html : ListKind::Text,
                                                          u"MP3 List"_s),
                                  cancel);
        }
        QCOMPARE(result.outcome, ListOutcome::WriteFailed);
        QCOMPARE(snapshot(desktop.path()), before);
        QCOMPARE(snapshot(m_dir->path()), dataBefore);
        // Asked before replacing the old list (Yes), then told the write failed.
        QCOMPARE(fakes.messages.shown.size(), 2);
        QCOMPARE(fakes.messages.shown[0].buttons, MsgButtons::YesNo);
        const ShownMessage& m = fakes.messages.shown[1];
        QCOMPARE(m.title, u"Songhound - List"_s);
        QCOMPARE(m.icon, MsgIcon::Critical);
        QVERIFY2(m.text.startsWith(u"The file '"_s + name + u"' could not be written to "_s + desktop.path()),
                 qPrintable(m.text));
        if (WriteFaultKind(kind) == WriteFaultKind::DiskFull)
            QVERIFY(m.text.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }

    // --- real processes and the kernel's own refusals ---

    void killedWhileWriting_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("signal");
        QTest::addRow("killed half-way through the data") << u"mid"_s << u"half"_s;
        QTest::addRow("killed between write and rename") << u"before-rename"_s << u"written"_s;
    }

    void killedWhileWriting()
    {
        QFETCH(QString, mode);
        QFETCH(QString, signal);
        const QString file = dataFile(DataFiles::kFavorites);
        const auto before = snapshot(m_dir->path());
        QProcess child;
        child.start(writeChild(), {mode, file, QString::number(64LL << 20)});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine().trimmed(), signal.toUtf8());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The real file is the old one; what the writer left behind (a
        // temporary file, if the system gave it a name) is never taken for it.
        QCOMPARE(ReadWholeFile(file), kFavorites);
        QCOMPARE(ReadFavoriteLines(FavoritesFilePath(m_state)),
                 (QStringList{u"/music/a.mp3"_s, u"/music/b.mp3"_s, u"/music/c.mp3"_s}));
        QCOMPARE(DataFilePath(m_state.DataFolder, u"playlist1.m3u"_s), file);
        const auto after = snapshot(m_dir->path());
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        for (const QString& name : after.keys()) {
            if (!before.contains(name))
                QVERIFY2(name.startsWith(u"PlayList1.m3u."_s), qPrintable(name));
        }
        // And the next write goes through.
        QVERIFY(AppendFavorite(m_state, u"/music/d.mp3"_s));
        QCOMPARE(ReadFavoriteLines(file).size(), 4);
    }

    void killedAtRandomMomentsLeavesOldOrNew()
    {
        // Whenever the kill lands, the file is the old one or the new one, whole.
        const QString file = dataFile(DataFiles::kFavorites);
        const qint64 size = 8LL << 20;
        QByteArray fresh;
        {
            QProcess child;
            const QString other = m_dir->filePath(u"reference.m3u"_s);
            child.start(writeChild(), {u"free"_s, other, QString::number(size)});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
            fresh = ReadWholeFile(other);
            QVERIFY(fresh.size() >= size);
        }
        int old = 0, replaced = 0;
        for (int round = 0; round < 6; ++round) {
            writeBytes(file, kFavorites);
            QProcess child;
            child.start(writeChild(), {u"free"_s, file, QString::number(size)});
            QVERIFY(child.waitForStarted());
            QTest::qSleep(int(QRandomGenerator::global()->bounded(5, 120)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(30000));
            const QByteArray now = ReadWholeFile(file);
            QVERIFY2(now == kFavorites || now == fresh, qPrintable(u"round %1: %2 bytes"_s.arg(round).arg(now.size())));
            ++(now == kFavorites ? old : replaced);
        }
        qInfo("kills that left the old file: %d, the new one: %d", old, replaced);
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("a setting") << u"settings"_s;
        QTest::addRow("the favourites") << u"favorites"_s;
        QTest::addRow("a text list") << u"text list"_s;
        QTest::addRow("an HTML list") << u"html list"_s;
    }
    void fullDiskKeepsTheOldFile()
    {
        // On a full disk a small file is held in memory until it is closed:
        // its last bytes must reach the disk before it replaces the old one.
        QFETCH(QString, what);
        const QString folder = m_dir->filePath(u"disk"_s);
        QVERIFY(QDir().mkpath(folder));
        FullDisk disk(folder);
        qInfo("full disk: %s", disk.mounted() ? "a tmpfs filled up" : "the file size limit");
        m_state.DataFolder = folder + u'/';
        writeBytes(dataFile(DataFiles::kSettings), kSettings);
        writeBytes(dataFile(DataFiles::kFavorites), kFavorites);
        const bool html = what == u"html list"_s;
        const QString list = folder + (html ? u"/keep.html"_s : u"/keep.txt"_s);
        writeBytes(list, "the old list\r\n");
        QTemporaryDir music;
        numberedSongs(music.path(), 20, u"Song number %1.mp3"_s, 0);
        const auto before = snapshot(folder);

        FakeSeams fakes;
        ListProgress progress;
        ListRequest request;
        request.kind = html ? ListKind::Html : ListKind::Text;
        request.name = u"keep"_s;
        request.outFolder = folder;
        request.folders = QStringList{music.path()};
        request.foldersText = music.path();
        request.announce = false;
        bool written = true;
        QString error;
        disk.setRoom(false);
        if (what == u"settings"_s) {
            written = WriteIniValue(m_state.SettingsFile(), u"Settings"_s, u"LastSearch"_s, u"new text"_s);
        } else if (what == u"favorites"_s) {
            written = SaveFavoriteRows(m_state, ReadFavoriteRows(FavoritesFilePath(m_state)).mid(1), &error);
        } else {
            const ListResult result =
                MakeListFile(ListServices{fakes.messages, fakes.drives, fakes.desktop, progress}, request,
                             CancelFlag());
            written = result.outcome != ListOutcome::WriteFailed;
            if (!fakes.messages.shown.isEmpty())
                error = fakes.messages.shown.last().text;
        }
        disk.setRoom(true);
        QVERIFY2(!written, "the write was reported as done");
        QCOMPARE(snapshot(folder), before);
        if (what != u"settings"_s) { // the failure reaches the user, with its reason
            const QString reason = QString::fromLocal8Bit(std::strerror(disk.mounted() ? ENOSPC : EFBIG));
            QVERIFY2(error.endsWith(reason), qPrintable(error));
        }
    }

    void fileSizeLimitRefusesTheWrite()
    {
        // The kernel refuses bytes beyond the limit (EFBIG), as a full disk would.
        const QString file = dataFile(DataFiles::kFavorites);
        const auto before = snapshot(m_dir->path());
        QProcess child;
        child.start(writeChild(), {u"fsize"_s, file, QString::number(4LL << 20)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QByteArray reason = child.readAllStandardError().trimmed();
        QVERIFY2(child.exitCode() == 0, reason.constData());
        QCOMPARE(reason, QByteArray(std::strerror(EFBIG))); // the user is told why
        QCOMPARE(snapshot(m_dir->path()), before);
    }
};

QTEST_MAIN(tst_faults)
#include "tst_faults.moc"
