#include "core/appstate.h"
#include "core/savefile.h"
#include "favorites/favorites.h"
#include "support/fakeseams.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray readBytes(const QString& path)
{
    return ReadWholeFile(path);
}
const QString kNoSongsText =
    u"There is currently no songs in the Favorites list.\r\n\r\n"
    u"Add songs to the Favorites by right-clicking the search results...\r\n"
    u"or click the 'Favorites' button and Browse for them."_s;
} // namespace

class tst_favorites : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    AppState m_state;
    QString file() const { return m_dir.filePath(u"PlayList1.m3u"_s); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(file());
        QFile::remove(m_dir.filePath(u"Playlist1r.m3u"_s));
        m_state.DataFolder = m_dir.path() + u'/';
    }

    void appendCreatesTheFileAndKeepsDuplicates()
    {
        QVERIFY(AppendFavorite(m_state, u"/music/Pop/Song.mp3"_s));
        QVERIFY(AppendFavorite(m_state, u"/music/Pop/Song.mp3"_s));
        QCOMPARE(readBytes(file()), QByteArray("/music/Pop/Song.mp3\r\n/music/Pop/Song.mp3\r\n"));
    }

    void appendDropsBlankLines()
    {
        writeBytes(file(), "/a.mp3\r\n\r\n\n/b.mp3\r/c.mp3");
        QVERIFY(AppendFavorite(m_state, u"/d/É.mp3"_s));
        QCOMPARE(readBytes(file()), QByteArray("/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n/d/\xc3\x89.mp3\r\n"));
        QCOMPARE(ReadFavoriteLines(file()), (QStringList{u"/a.mp3"_s, u"/b.mp3"_s, u"/c.mp3"_s, u"/d/É.mp3"_s}));
    }

    void appendReportsAFailedWrite()
    {
        AppState nowhere;
        nowhere.DataFolder = m_dir.filePath(u"missing/folder/"_s);
        QString error;
        QVERIFY(!AppendFavorite(nowhere, u"/a.mp3"_s, &error));
        QVERIFY(!error.isEmpty());
    }

    void clearEmptiesOrCreates()
    {
        QVERIFY(ClearFavoritesFile(m_state));
        QVERIFY(QFileInfo(file()).isFile());
        QCOMPARE(QFileInfo(file()).size(), 0);
        writeBytes(file(), "/a.mp3\r\n");
        QVERIFY(ClearFavoritesFile(m_state));
        QCOMPARE(QFileInfo(file()).size(), 0);
    }

    void playingNoFavoritesTellsTheUser()
    {
        FakeSeams fakes;
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QVERIFY(QFileInfo(file()).isFile()); // created empty
        QCOMPARE(fakes.messages.shown.size(), 1);
        QCOMPARE(fakes.messages.shown[0].title, u"Favorites"_s);
        QCOMPARE(fakes.messages.shown[0].text, kNoSongsText);
        QCOMPARE(fakes.messages.shown[0].icon, MsgIcon::None);
        QVERIFY(fakes.shell.calls.isEmpty());

        writeBytes(file(), "\r\n\r\n");
        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.messages.shown.size(), 2);
        QCOMPARE(QFileInfo(m_dir.filePath(u"Playlist1r.m3u"_s)).size(), 0);
        QVERIFY(fakes.shell.calls.isEmpty());
    }

    void playingHandsTheFileToThePlayer()
    {
        FakeSeams fakes;
        writeBytes(file(), "\r\n/a.mp3\r\n/b.mp3\r\n/c.mp3\r\n");
        PlayFavorites(m_state, fakes.shell, fakes.messages);
        QCOMPARE(fakes.shell.calls.size(), 1);
        QCOMPARE(fakes.shell.calls[0].first, u"Open"_s);
        QCOMPARE(fakes.shell.calls[0].second, file());

        PlayFavoritesRandom(m_state, fakes.shell, fakes.messages);
        const QString shuffled = m_dir.filePath(u"Playlist1r.m3u"_s);
        QCOMPARE(fakes.shell.calls.size(), 2);
        QCOMPARE(fakes.shell.calls[1].second, shuffled);
        QVERIFY(fakes.messages.shown.isEmpty());
        QVERIFY(readBytes(shuffled).endsWith("\r\n"));
        QStringList lines = ReadFavoriteLines(shuffled);
        lines.sort();
        QCOMPARE(lines, (QStringList{u"/a.mp3"_s, u"/b.mp3"_s, u"/c.mp3"_s}));
    }

    void fileNameLetterCaseOfAnExistingFileWins()
    {
        writeBytes(m_dir.filePath(u"playlist1.M3U"_s), "/x.mp3\r\n");
        QVERIFY(AppendFavorite(m_state, u"/y.mp3"_s));
        QCOMPARE(readBytes(m_dir.filePath(u"playlist1.M3U"_s)), QByteArray("/x.mp3\r\n/y.mp3\r\n"));
        QVERIFY(!QFileInfo::exists(file()));
        QFile::remove(m_dir.filePath(u"playlist1.M3U"_s));
    }
};

QTEST_GUILESS_MAIN(tst_favorites)
#include "tst_favorites.moc"
