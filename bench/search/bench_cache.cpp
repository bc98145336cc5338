// The folder cache, in process: live searches against searches through the
// cache, with the same search session the program uses.
//
//   bench_search_cache repeat TREE TEXT RUNS
//       live walks and repeat searches through a warm cache (in memory),
//       alternating; then the memory the cache holds and the size of its file
//   bench_search_cache names TREE
//       the bytes of the names a cache of TREE keeps, and the memory it takes
//   bench_search_cache changes TREE TEXT ROUNDS CHANGES
//       each round: CHANGES random changes spread over TREE (create, delete,
//       rename files and folders, chmod), then one search through the cache
//       and one live, whose results must be identical
//
// Prints "key value" lines (milliseconds, bytes).

#include "core/cancelflag.h"
#include "core/pathbytes.h"
#include "core/seams.h"
#include "search/foldercache.h"
#include "search/searchsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct NoDrives final : IDrives {
    QStringList Drives() override { return {}; }
};

double threadCpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/** The CPU time of the searches (this thread), beside their wall time. */
double g_cpuMs = 0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/** One search of text in tree: the matches and the milliseconds it took. */
QStringList search(const QString& tree, const QString& text, std::shared_ptr<FolderCache> cache,
                   double* ms)
{
    SearchRequest request;
    request.text = text;
    request.folders = {tree};
    request.cache = std::move(cache);
    request.noCache = !request.cache;
    NoDrives drives;
    SearchObserver observer;
    const CancelFlag cancel;
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    SearchOutcome outcome = RunSearchSession(request, drives, observer, cancel);
    *ms = double(timer.nsecsElapsed()) / 1e6;
    g_cpuMs = threadCpuMs() - cpu;
    return outcome.paths;
}

long rssKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int repeat(const QString& tree, const QString& text, int runs)
{
    const long before = rssKb();
    QTemporaryDir dir;
    auto cache = std::make_shared<FolderCache>(dir.filePath(QStringLiteral("folders.cache")));
    double ms = 0;
    const QStringList first = search(tree, text, cache, &ms);
    std::printf("first_fill_ms %.2f\n", ms);
    std::vector<double> live, cached, liveCpu, cachedCpu;
    for (int i = 0; i < runs; ++i) {
        const QStringList a = search(tree, text, nullptr, &ms);
        live.push_back(ms);
        liveCpu.push_back(g_cpuMs);
        const QStringList b = search(tree, text, cache, &ms);
        cached.push_back(ms);
        cachedCpu.push_back(g_cpuMs);
        if (a != b || a != first) {
            std::fprintf(stderr, "results differ\n");
            return 1;
        }
    }
    const FolderCache::Stats stats = cache->CurrentStats();
    if (!cache->Save())
        return 1;
    struct stat st {};
    ::stat(PathToBytes(cache->File()).constData(), &st);
    std::printf("matches %lld\n", qlonglong(first.size()));
    std::printf("live_ms_median %.2f\ncached_ms_median %.2f\n", median(live), median(cached));
    std::printf("live_ms_min %.2f\nlive_ms_max %.2f\n", *std::min_element(live.begin(), live.end()),
                *std::max_element(live.begin(), live.end()));
    std::printf("cached_ms_min %.2f\ncached_ms_max %.2f\n", *std::min_element(cached.begin(), cached.end()),
                *std::max_element(cached.begin(), cached.end()));
    std::printf("live_cpu_ms_median %.2f\ncached_cpu_ms_median %.2f\n", median(liveCpu),
                median(cachedCpu));
    std::printf("folders %lld\nentries %lld\nname_bytes %lld\nmemory_bytes %lld\n",
                stats.folders, stats.entries, stats.nameBytes, stats.memoryBytes);
    std::printf("rss_growth_kb %ld\nfile_bytes %lld\n", rssKb() - before, qlonglong(st.st_size));
    std::printf("folders_read_by_repeats %lld\n", stats.foldersRead - stats.folders);
    return 0;
}

// ---- random changes ----

struct Tree {
    std::vector<std::string> folders; // below the top (not the top itself)
    std::vector<std::string> files;
};

/** The folders and files under folder; hidden ones are left alone. */
void collect(const std::string& folder, Tree& tree)
{
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    const QStringList entries = QDir(QString::fromStdString(folder)).entryList(filters, QDir::Unsorted);
    for (const QString& name : entries) {
        if (name.startsWith(u'.'))
            continue;
        const std::string path = folder + "/" + name.toStdString();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            tree.folders.push_back(path);
            collect(path, tree);
        } else if (S_ISREG(st.st_mode)) {
            tree.files.push_back(path);
        }
    }
}

/** One random change somewhere in tree; the lists follow it. */
void change(Tree& tree, std::mt19937& rng, int serial)
{
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
    const std::string tag = std::to_string(serial);
    switch (kind) {
    case 0: { // create a song
        const std::string path = tree.folders[pick(tree.folders.size())] + "/new quiet bop " + tag + ".mp3";
        ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        tree.files.push_back(path);
        break;
    }
    case 1: { // delete a file
        if (tree.files.empty())
            break;
        const std::size_t i = pick(tree.files.size());
        ::unlink(tree.files[i].c_str());
        tree.files[i] = tree.files.back();
        tree.files.pop_back();
        break;
    }
    case 2: { // rename a file
        if (tree.files.empty())
            break;
        std::string& path = tree.files[pick(tree.files.size())];
        const std::string to = path.substr(0, path.rfind('/')) + "/renamed boqu " + tag + ".mp3";
        if (::rename(path.c_str(), to.c_str()) == 0)
            path = to;
        break;
    }
    case 3: { // create a folder with a song
        const std::string folder = tree.folders[pick(tree.folders.size())] + "/new folder " + tag;
        if (::mkdir(folder.c_str(), 0755) == 0) {
            const std::string song = folder + "/quick bossa " + tag + ".mp3";
            ::close(::open(song.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            tree.folders.push_back(folder);
            tree.files.push_back(song);
        }
        break;
    }
    case 4: { // rename a folder (its files and sub-folders move along)
        const std::size_t i = pick(tree.folders.size());
        const std::string from = tree.folders[i];
        const std::string to = from.substr(0, from.rfind('/')) + "/moved " + tag;
        if (::rename(from.c_str(), to.c_str()) != 0)
            break;
        const auto moved = [&](std::string& path) {
            if (path.compare(0, from.size() + 1, from + "/") == 0 || path == from)
                path = to + path.substr(from.size());
        };
        std::for_each(tree.folders.begin(), tree.folders.end(), moved);
        std::for_each(tree.files.begin(), tree.files.end(), moved);
        break;
    }
    default: { // chmod a folder (its change time moves)
        const std::string& folder = tree.folders[pick(tree.folders.size())];
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0)
            ::chmod(folder.c_str(), (st.st_mode & 07777) ^ 0050);
        break;
    }
    }
}

int changes(const QString& treeText, const QString& text, int rounds, int count)
{
    Tree tree;
    collect(treeText.toStdString(), tree);
    auto cache = std::make_shared<FolderCache>();
    double ms = 0;
    search(treeText, text, cache, &ms); // fills the cache
    std::mt19937 rng(20261215);
    std::vector<double> live, cached, liveCpu, cachedCpu;
    long long read = cache->CurrentStats().foldersRead;
    std::vector<double> reread;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < count; ++i)
            change(tree, rng, r * count + i);
        const QStringList b = search(treeText, text, cache, &ms);
        cached.push_back(ms);
        cachedCpu.push_back(g_cpuMs);
        const long long nowRead = cache->CurrentStats().foldersRead;
        reread.push_back(double(nowRead - read));
        read = nowRead;
        const QStringList a = search(treeText, text, nullptr, &ms);
        live.push_back(ms);
        liveCpu.push_back(g_cpuMs);
        if (a != b) {
            std::fprintf(stderr, "round %d: results differ from a live walk\n", r);
            return 1;
        }
    }
    std::printf("identical 1\nrounds %d\nchanges_per_round %d\n", rounds, count);
    std::printf("live_ms_median %.2f\ncached_ms_median %.2f\nfolders_read_median %.0f\n",
                median(live), median(cached), median(reread));
    std::printf("live_cpu_ms_median %.2f\ncached_cpu_ms_median %.2f\n", median(liveCpu),
                median(cachedCpu));
    return 0;
}

} // namespace

int names(const QString& tree)
{
    auto cache = std::make_shared<FolderCache>();
    double ms = 0;
    search(tree, QStringLiteral("mp3"), cache, &ms);
    const FolderCache::Stats stats = cache->CurrentStats();
    std::printf("%lld %lld\n", stats.nameBytes, stats.memoryBytes);
    return 0;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"repeat")
        return repeat(args[2], args[3], args[4].toInt());
    if (args.size() == 3 && args[1] == u"names")
        return names(args[2]);
    if (args.size() == 6 && args[1] == u"changes")
        return changes(args[2], args[3], args[4].toInt(), args[5].toInt());
    std::fprintf(stderr, "usage: bench_search_cache repeat TREE TEXT RUNS | names TREE | changes TREE TEXT ROUNDS CHANGES\n");
    return 2;
}
