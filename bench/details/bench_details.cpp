// Times the Length, Size and Genre texts of up to 3001 files (the loop that
// fills the Results list, without the window) against a plain loop that opens
// each file, reads its first 4096 and last 128 bytes and closes it; and,
// where TagLib is installed, against TagLib reading the same files' audio
// properties and ID3v1 tag.
//
//   bench_details FOLDER [ROUNDS]

#include "mp3/mpegstream.h"
#include "results/songdetails.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#ifdef SONGHOUND_BENCH_TAGLIB
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#endif

namespace {

QTextStream out(stdout);

/** Median time of one loop over all files, in milliseconds. */
struct Timing {
    QString name;
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

qint64 g_sink = 0; // keeps the loops from being optimised away

void detailsLoop(const QStringList& files)
{
    for (const QString& path : files) {
        const QString size = SizeText(path);
        const QString length = LengthText(path);
        const QString genre = GenreText(path);
        g_sink += size.size() + length.size() + genre.size();
    }
}

void songDetailsLoop(const QStringList& files)
{
    for (const QString& path : files) {
        const SongDetailTexts texts = SongDetails(path);
        g_sink += texts.size.size() + texts.length.size() + texts.genre.size();
    }
}

void plainQFileLoop(const QStringList& files)
{
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = f.read(4096);
        f.seek(std::max<qint64>(0, f.size() - 128));
        const QByteArray tail = f.read(128);
        g_sink += head.size() + tail.size();
    }
}

void plainPosixLoop(const std::vector<QByteArray>& names)
{
    char head[4096];
    char tail[128];
    for (const QByteArray& name : names) {
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        const ssize_t a = ::read(fd, head, sizeof head);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        const ssize_t b = ::pread(fd, tail, sizeof tail, std::max<off_t>(0, end - 128));
        ::close(fd);
        g_sink += a + b;
    }
}

#ifdef SONGHOUND_BENCH_TAGLIB
void taglibLoop(const std::vector<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Fast);
        if (const auto* p = file.audioProperties())
            g_sink += p->lengthInSeconds();
        if (TagLib::ID3v1::Tag* t = file.ID3v1Tag())
            g_sink += t->genre().size();
        g_sink += file.length();
    }
}

int taglibSeconds(const QByteArray& name)
{
    TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Accurate);
    const auto* p = file.audioProperties();
    return p ? int((p->lengthInMilliseconds() + 500) / 1000) : -1;
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_details FOLDER [ROUNDS]\n";
        return 2;
    }
    const QDir folder(args.at(1));
    const int rounds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 7;
    QStringList files;
    for (const QString& name : folder.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    files = files.mid(0, 3001);
    std::vector<QByteArray> names;
    for (const QString& f : files)
        names.push_back(QFile::encodeName(f));
    out << "files: " << files.size() << ", rounds: " << rounds << " (median of the rounds)\n";

    std::vector<std::pair<Timing, std::function<void()>>> loops;
    loops.push_back({{QStringLiteral("details (SongDetails: one opening)"), {}}, [&] { songDetailsLoop(files); }});
    loops.push_back({{QStringLiteral("plain QFile open/read 4096/read last 128/close"), {}}, [&] { plainQFileLoop(files); }});
    loops.push_back({{QStringLiteral("plain POSIX open/read 4096/pread last 128/close"), {}}, [&] { plainPosixLoop(names); }});
    loops.push_back({{QStringLiteral("details (SizeText, LengthText, GenreText)"), {}}, [&] { detailsLoop(files); }});
#ifdef SONGHOUND_BENCH_TAGLIB
    loops.push_back({{QStringLiteral("TagLib MPEG::File (Fast): length, ID3v1 genre"), {}}, [&] { taglibLoop(names); }});
#endif
    for (auto& [timing, run] : loops)
        run(); // warm the caches once
    for (int r = 0; r < rounds; ++r) {
        for (auto& [timing, run] : loops) {
            QElapsedTimer t;
            t.start();
            run();
            timing.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const double details = loops[0].first.median();
    const double plain = loops[1].first.median();
    for (const auto& [timing, run] : loops) {
        out << QStringLiteral("%1  %2 ms  (%3 us per file)\n")
                   .arg(timing.name, -50)
                   .arg(timing.median(), 8, 'f', 1)
                   .arg(timing.median() * 1000 / std::max<qsizetype>(1, files.size()), 6, 'f', 1);
    }
    out << QStringLiteral("details / plain QFile loop: %1x (goal: at most 1.5x)\n").arg(details / plain, 0, 'f', 2);
    out << QStringLiteral("details / plain POSIX loop: %1x\n").arg(details / loops[2].first.median(), 0, 'f', 2);
    out << QStringLiteral("three separate calls / plain QFile loop: %1x\n")
               .arg(loops[3].first.median() / plain, 0, 'f', 2);
#ifdef SONGHOUND_BENCH_TAGLIB
    out << QStringLiteral("TagLib / details: %1x (goal: at least 2x)\n")
               .arg(loops[4].first.median() / details, 0, 'f', 2);
#endif

    // What the details loop found, by kind of length.
    std::map<MpegLengthSource, int> sources;
    int errors = 0;
    int unknown = 0;
    int disagree = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString text = LengthText(files[i]);
        errors += text == QLatin1String("Error");
        unknown += text == QLatin1String("Unknown");
        QFile f(files[i]);
        if (f.open(QIODevice::ReadOnly))
            ++sources[AnalyzeMpegStream(f).lengthSource];
#ifdef SONGHOUND_BENCH_TAGLIB
        QFile g(files[i]);
        if (g.open(QIODevice::ReadOnly)) {
            const qint64 ours = AnalyzeMpegStream(g).seconds();
            const int theirs = taglibSeconds(names[size_t(i)]);
            disagree += std::abs(ours - theirs) > 1;
        }
#endif
    }
    const char* kinds[] = {"none", "Xing/Info", "VBRI", "frame walk", "byte count"};
    out << "lengths from:";
    for (const auto& [source, count] : sources)
        out << ' ' << kinds[int(source)] << ' ' << count;
    out << "; Error " << errors << ", Unknown " << unknown << '\n';
#ifdef SONGHOUND_BENCH_TAGLIB
    out << "files where TagLib (Accurate) and we differ by more than 1 s: " << disagree << '\n';
#endif
    return g_sink == 42 ? 1 : 0;
}
