// Times the Length, Size and Genre texts of up to 3001 files (the loop that
// fills the Results list, without the window) against a plain loop that opens
// each file, reads its first 4096 and last 128 bytes and closes it; and,
// where TagLib is installed, against TagLib reading the same files' audio
// properties and the genre a player shows (ID3v2 first, then ID3v1).
//
//   bench_details FOLDER [ROUNDS [--profile|--profile-calls]]  (only the details loop, or only their
//   system calls replayed, for perf)
//   bench_details --plan FILE...  (the reads songhound-cli info makes on each file, for replay.c)

#include "mp3/mpegfile.h"
#include "mp3/mpegstream.h"
#include "results/songdetails.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#ifdef SONGHOUND_BENCH_TAGLIB
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#endif

namespace {

// Each loop function visits every given file once and adds what it read to g_sink, so the loops
// differ only in how they get at the file. main lists the songs, then makes an untimed pass that
// sorts them by how their length was found and sets aside those that needed no frame walk. After
// that medianMs runs each loop in turn, and the medians become table rows and ratios. The
// set-aside files are timed once more on their own, which shows what the frame walks cost.
QTextStream out(stdout);

/** Median time of one loop over all files, in milliseconds. */
struct Timing {
    QString name;
    std::vector<double> ms;
    // Sorts a copy, so ms keeps the order of the rounds. With an even count it takes the upper of
    // the two middle values: of 4 times, the third smallest. No times give 0.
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
        // A file shorter than 128 bytes is read again from its start: at 100 bytes, 100 - 128 is
        // raised to 0 and the tail holds all 100.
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

/** The reads one file's details make: where and how much. */
struct ReadPlan {
    QByteArray name;
    std::vector<std::pair<qint64, qint64>> reads; // position, length asked
};

/** A file's source with every read noted. */
class RecordingSource final : public MpegSource {
public:
    RecordingSource(MpegSource& source, ReadPlan& plan) : m_source(source), m_plan(plan) {}
    qint64 size() const override { return m_source.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        m_plan.reads.emplace_back(pos, len);
        return m_source.readAt(pos, out, len);
    }

private:
    MpegSource& m_source;
    ReadPlan& m_plan;
};

/**
 * The reads of ReadSong on each file, opened by ReadFromFile: with GenreOnly what SongDetails
 * reads, with All what songhound-cli info reads.
 */
std::vector<ReadPlan> PlansOf(const std::vector<QByteArray>& names, Id3v2Fields fields = Id3v2Fields::GenreOnly)
{
    std::vector<ReadPlan> plans;
    for (const QByteArray& name : names) {
        ReadPlan plan{name, {}};
        ReadFromFile(QFile::decodeName(name), [&](MpegSource& file) {
            RecordingSource source(file, plan);
            ReadSong(source, fields);
        });
        plans.push_back(std::move(plan));
    }
    return plans;
}

/** The system calls of the details alone: open, fstat, the same preads, close; no work on the bytes. */
void replayLoop(const std::vector<ReadPlan>& plans)
{
    static char buffer[1 << 20];
    for (const ReadPlan& plan : plans) {
        const int fd = ::open(plan.name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        g_sink += ::fstat(fd, &st);
        for (const auto& [pos, len] : plan.reads)
            g_sink += ::pread(fd, buffer, size_t(std::min<qint64>(len, sizeof buffer)), off_t(pos));
        ::close(fd);
    }
}

#ifdef SONGHOUND_BENCH_TAGLIB
void taglibLoop(const std::vector<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Fast);
        if (const auto* p = file.audioProperties())
            g_sink += p->lengthInSeconds();
        g_sink += file.tag()->genre().size(); // ID3v2 first, then ID3v1, as our Genre cell
        g_sink += file.length();
    }
}

QString taglibGenre(const QByteArray& name)
{
    TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Fast);
    return QString::fromStdWString(file.tag()->genre().toWString());
}

// Whole seconds, rounded to the nearest: 2499 ms gives 2 and 2500 ms gives 3. Returns -1 when
// TagLib has no audio properties for the file.
int taglibSeconds(const QByteArray& name)
{
    TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Accurate);
    const auto* p = file.audioProperties();
    return p ? int((p->lengthInMilliseconds() + 500) / 1000) : -1;
}
#endif

} // namespace

/** Blocks this process has read from the disk so far (not from the page cache). */
long BlocksReadFromDisk()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_inblock;
}

double medianMs(const std::function<void()>& run, int rounds)
{
    Timing t;
    // An untimed run first, so that the cost of a first reading from disk does not land in round
    // one.
    run();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        t.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return t.median();
}

/** Median, least and most of a list of figures. */
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

QString fixed(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_details FOLDER [ROUNDS]\n"
                               "Prints its results as a Markdown table and list.\n";
        return 2;
    }
    if (args.at(1) == QLatin1String("--plan")) {
        // For bench/details/replay.c: each file's reads by songhound-cli info, "PATH\tPOS:LEN ...".
        std::vector<QByteArray> named;
        for (const QString& f : args.mid(2))
            named.push_back(QFile::encodeName(f));
        for (const ReadPlan& plan : PlansOf(named, Id3v2Fields::All)) {
            QByteArray line = plan.name + '\t';
            for (const auto& [pos, len] : plan.reads)
                line += QByteArray::number(pos) + ':' + QByteArray::number(len) + ' ';
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fputc('\n', stdout);
        }
        return 0;
    }
    const QDir folder(args.at(1));
    const int rounds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 9;
    const bool profile = args.size() > 3 && args.at(3) == QLatin1String("--profile"); // the details loop alone
    QStringList files;
    for (const QString& name : folder.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    files = files.mid(0, 3001);
    std::vector<QByteArray> names;
    for (const QString& f : files)
        names.push_back(QFile::encodeName(f));

    if (profile) {
        for (int r = 0; r < rounds; ++r)
            songDetailsLoop(files);
        return 0;
    }
    if (args.size() > 3 && args.at(3) == QLatin1String("--profile-calls")) { // their system calls alone
        const std::vector<ReadPlan> plans = PlansOf(names);
        for (int r = 0; r < rounds; ++r)
            replayLoop(plans);
        return 0;
    }

    // What the details find, by kind of length (and, with TagLib, where it disagrees).
    std::map<MpegLengthSource, int> sources;
    int errors = 0;
    int unknown = 0;
    int disagree = 0;
    int disagreeCounted = 0;
    int genresAgree = 0;
    int withGenre = 0;
    QStringList uncounted; // files timed without a frame walk
    std::vector<QByteArray> uncountedNames;
    QStringList walked; // and those whose frames are counted
    std::vector<std::size_t> walkedAt; // their places in names
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString text = LengthText(files[i]);
        errors += text == QLatin1String("Error");
        unknown += text == QLatin1String("Unknown");
        const MpegStreamInfo info = AnalyzeMpegFile(files[i]).value_or(MpegStreamInfo{});
        ++sources[info.lengthSource];
        if (info.lengthSource != MpegLengthSource::FrameWalk) {
            uncounted << files[i];
            uncountedNames.push_back(names[size_t(i)]);
        } else {
            walked << files[i];
            walkedAt.push_back(std::size_t(i));
        }
#ifdef SONGHOUND_BENCH_TAGLIB
        const QString genre = SongDetails(files[i]).genre;
        withGenre += !genre.isEmpty();
        genresAgree += genre == taglibGenre(names[size_t(i)]);
        if (std::abs(info.seconds() - taglibSeconds(names[size_t(i)])) > 1) {
            ++disagree;
            disagreeCounted += info.lengthSource == MpegLengthSource::FrameWalk;
        }
#endif
    }

    struct Loop {
        const char* name;
        std::function<void()> run;
        double ms = 0;
    };
    const std::vector<ReadPlan> plans = PlansOf(names);
    size_t reads = 0;
    for (const ReadPlan& plan : plans)
        reads += plan.reads.size();
    std::vector<Loop> loops = {
        {"details: `SongDetails` (Size, Length and Genre texts, one opening of the file)", [&] { songDetailsLoop(files); }},
        {"plain loop: `QFile` open, read first 4096, read last 128, close", [&] { plainQFileLoop(files); }},
        {"plain loop: POSIX `open`, `read` 4096, `pread` last 128, `close`", [&] { plainPosixLoop(names); }},
        {"details through the three calls `SizeText`, `LengthText`, `GenreText`", [&] { detailsLoop(files); }},
        {"the details' system calls alone: `open`, `fstat`, the same `pread`s into one buffer, `close`", [&] { replayLoop(plans); }},
#ifdef SONGHOUND_BENCH_TAGLIB
        {"TagLib `MPEG::File` (Fast read style): length and genre (ID3v2, else ID3v1)", [&] { taglibLoop(names); }},
#endif
    };
    // Round after round, one run of each loop in turn: every loop meets the same load, and each
    // ratio is taken within a round (a shared machine's speed changes from second to second).
    // Other work on the machine may drop the page cache at any time: every round starts with an
    // untimed run of every loop, so that each timed one finds its pages in memory.
    std::vector<std::vector<double>> times(loops.size());
    // A round during which the page cache was dropped reads from the disk (the process's block
    // input count grows): it is timed again, so that every figure is a warm one.
    int redone = 0;
    for (int r = 0; r < rounds && redone < 4 * rounds; ++r) {
        for (Loop& loop : loops)
            loop.run();
        const long before = BlocksReadFromDisk();
        std::vector<double> round;
        for (Loop& loop : loops) {
            QElapsedTimer timer;
            timer.start();
            loop.run();
            round.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        if (BlocksReadFromDisk() != before) {
            ++redone;
            --r;
            continue;
        }
        for (size_t i = 0; i < loops.size(); ++i)
            times[i].push_back(round[i]);
    }
    const int timed = int(times[0].size()); // rounds, unless the page cache kept being dropped
    for (size_t i = 0; i < loops.size(); ++i)
        loops[i].ms = spreadOf(times[i]).median;
    const auto ratio = [&](size_t a, size_t b) {
        std::vector<double> v;
        for (int r = 0; r < timed; ++r)
            v.push_back(times[a][size_t(r)] / times[b][size_t(r)]);
        const Spread s = spreadOf(v);
        return QStringLiteral("**%1×** (rounds %2×-%3×)").arg(fixed(s.median, 2), fixed(s.min, 2), fixed(s.max, 2));
    };
    const double n = double(std::max<qsizetype>(1, files.size()));
    out << "| loop over the " << files.size() << " files | median | min-max | per file |\n|---|---:|---:|---:|\n";
    for (size_t i = 0; i < loops.size(); ++i) {
        const Spread s = spreadOf(times[i]);
        out << "| " << loops[i].name << " | " << fixed(s.median) << " ms | " << fixed(s.min) << "-" << fixed(s.max)
            << " ms | " << fixed(s.median * 1000 / n) << " µs |\n";
    }
    out << '\n';
    const double plain = loops[1].ms;
    out << "- details / plain `QFile` loop: " << ratio(0, 1) << " (goal: at most 1.5×)\n";
    out << "- details / plain POSIX loop: " << ratio(0, 2) << " (goal: at most 1.5×)\n";
#ifdef SONGHOUND_BENCH_TAGLIB
    out << "- TagLib / details: " << ratio(5, 0) << " (goal: at least 2×)\n";
#endif
    out << "- the details' system calls alone (" << QString::number(double(reads) / n, 'f', 2)
        << " `pread`s per file, replayed without any work on the bytes) / plain POSIX loop: " << ratio(4, 2)
        << "; details / their system calls alone: " << ratio(0, 4) << "\n";
    out << "- rounds timed again because the page cache was dropped during them: " << redone << "\n";
    out << "- the three separate calls: " << fixed(loops[3].ms / plain, 2)
        << "× the plain loop (each opens or examines the file again)\n";
    const qsizetype counted = files.size() - uncounted.size();
    if (counted > 0 && !uncounted.isEmpty()) {
        const double subDetails = medianMs([&] { songDetailsLoop(uncounted); }, rounds);
        const double subPlain = medianMs([&] { plainPosixLoop(uncountedNames); }, rounds);
        std::vector<ReadPlan> walkedPlans;
        for (const std::size_t i : walkedAt)
            walkedPlans.push_back(plans[i]);
        const double walkDetails = medianMs([&] { songDetailsLoop(walked); }, rounds);
        const double walkCalls = medianMs([&] { replayLoop(walkedPlans); }, rounds);
        out << "- without the " << counted << " files whose frames are counted one by one: details / plain POSIX loop "
            << fixed(subDetails / subPlain, 2) << "× (" << fixed(subDetails) << " against " << fixed(subPlain)
            << " ms); those " << counted << " files alone: details " << fixed(walkDetails) << " ms ("
            << fixed(walkDetails / double(counted), 2) << " ms each, " << fixed(walkDetails / loops[2].ms, 2)
            << "× the whole POSIX loop), their system calls alone " << fixed(walkCalls) << " ms\n";
    }
    const char* kinds[] = {"no frame", "Xing/Info header", "VBRI header", "frames counted", "audio bytes"};
    out << "- lengths from:";
    for (const auto& [source, count] : sources)
        out << ' ' << kinds[int(source)] << ' ' << count << ',';
    out << " \"Error\" " << errors << ", \"Unknown\" " << unknown << '\n';
#ifdef SONGHOUND_BENCH_TAGLIB
    out << "- the Genre cell is TagLib's genre on " << genresAgree << " of " << files.size() << " files (" << withGenre
        << " with a genre)\n";
    out << "- TagLib (Accurate) and we differ by more than 1 s on " << disagree << " files, "
        << disagreeCounted << " of them VBR files without a header, which TagLib times by the first frame's bit rate\n";
#endif
    return g_sink == 42 ? 1 : 0;
}
