// Times a tag edit of a 10 MB song with 4 MB of cover art (the title and the
// genre changed in its ID3v2 and ID3v1 tags, written atomically) against
// copying the file and syncing the copy, as `cp` then `fsync` do; the two
// alternate round by round on the same file. Prints a Markdown table and list.
//
//   bench_tagedit SOURCE.mp3 FOLDER [ROUNDS]

#include "core/savefile.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "mp3/tagsave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

QByteArray Syncsafe(quint32 n)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((n >> (7 * (3 - i))) & 0x7F);
    return b;
}

QByteArray Frame(const QByteArray& id, const QByteArray& data)
{
    QByteArray size(4, '\0');
    for (int i = 0; i < 4; ++i)
        size[i] = char((data.size() >> (8 * (3 - i))) & 0xFF);
    return id + size + QByteArray(2, '\0') + data;
}

/** The song: an ID3v2.3 tag with 4 MB of cover art and 1 KiB of padding, the audio up to 10 MB, ID3v1. */
QByteArray Song(const QByteArray& source)
{
    QByteArray audio = source;
    if (const std::optional<Id3v2Tag> tag = ReadId3v2Tag(source); tag && !tag->appended)
        audio = source.mid(tag->size);
    if (audio.size() >= 128 && audio.right(128).startsWith("TAG"))
        audio.chop(128);
    QByteArray art(4 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    rng.fillRange(reinterpret_cast<quint32*>(art.data()), art.size() / 4);
    const QByteArray frames = Frame("TIT2", QByteArray("\0Old title", 10)) + Frame("TPE1", QByteArray("\0Artist", 7))
                              + Frame("APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + art)
                              + Frame("TCON", QByteArray("\0(17)", 5));
    const QByteArray body = frames + QByteArray(1024, '\0');
    const QByteArray tag = "ID3" + QByteArray("\x03\x00\x00", 3) + Syncsafe(quint32(body.size())) + body;
    const qsizetype room = 10'000'000 - tag.size() - 128;
    while (audio.size() < room)
        audio += audio;
    audio.truncate(room);
    return tag + audio + TagBlock(u"Artist"_qs, u"Old title"_qs, {}, {}, {}, 17);
}

/** cp then fsync: the bytes copied by the kernel (copy_file_range, as cp does), the copy synced. */
bool CopyAndSync(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        return false;
    ssize_t n = 0;
    while ((n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) {
    }
    const bool ok = n == 0 && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    return ok;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString Fixed(double v, int decimals = 1)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: bench_tagedit SOURCE.mp3 FOLDER [ROUNDS]\n";
        return 2;
    }
    const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 21;
    const QString song = args.at(2) + u"/song.mp3"_qs;
    const QString copy = args.at(2) + u"/copy.mp3"_qs;
    if (!WriteFileAtomically(song, Song(ReadWholeFile(args.at(1))))) {
        QTextStream(stderr) << "cannot write " << song << '\n';
        return 2;
    }
    const qint64 size = QFile(song).size();
    std::vector<double> edits;
    std::vector<double> copies;
    for (int r = -1; r < rounds; ++r) { // round -1 warms both up
        Id3v2Edit edit;
        edit.title = u"Title of round "_qs + QString::number(r);
        edit.genre = r % 2 ? u"Jazz"_qs : u"Rock"_qs;
        QElapsedTimer t;
        t.start();
        const TagSaveResult saved = SaveSongTags(
            song, TagBlock(u"Artist"_qs, *edit.title, {}, {}, {}, r % 2 ? 8 : 17), edit);
        const double editMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const bool copied = CopyAndSync(QFile::encodeName(song), QFile::encodeName(copy));
        const double copyMs = double(t.nsecsElapsed()) / 1e6;
        if (!saved.ok() || !copied) {
            QTextStream(stderr) << "failed: " << saved.reason << '\n';
            return 1;
        }
        if (r >= 0) {
            edits.push_back(editMs);
            copies.push_back(copyMs);
        }
    }
    if (ReadId3v2Tag(song)->title != u"Title of round "_qs + QString::number(rounds - 1) || QFile(song).size() != size)
        return 1;
    QTextStream out(stdout);
    const auto row = [&](const char* name, const std::vector<double>& v) {
        out << "| " << name << " | " << Fixed(Median(v)) << " ms | " << Fixed(*std::min_element(v.begin(), v.end()))
            << "–" << Fixed(*std::max_element(v.begin(), v.end())) << " ms |\n";
    };
    out << "| " << rounds << " rounds, alternated, on a " << Fixed(double(size) / 1e6) << " MB file | median | min–max |\n|---|---:|---:|\n";
    row("tag edit: `SaveSongTags` (title and genre, ID3v2 and ID3v1, atomic replace with fsync)", edits);
    row("`cp` then `fsync`: `copy_file_range` into a new file, `fsync`, `close`", copies);
    out << "\n- tag edit / cp then fsync: **" << Fixed(Median(edits) / Median(copies), 2) << "×** (goal: at most 1.5×)\n";
    return 0;
}
