// What matching folder names and folding accents cost, in process, with the
// search session the program uses: each round runs every variant once, in
// turn, so a slower moment of the machine falls on all of them alike.
//
//   bench_search_match TREE TEXT RUNS [VARIANT]
//
// The variants: live walks with both choices off, with folder names, with
// accents folded; repeat searches through a warm cache (in memory) with
// accents as typed, folded, and with folder names. Every cached result is
// checked against the live walk with the same choices. Prints "key value"
// lines (milliseconds; medians, minima and maxima). With VARIANT, only that
// one runs (for a profiler).

#include "core/cancelflag.h"
#include "core/seams.h"
#include "search/foldercache.h"
#include "search/searchsession.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct NoDrives final : IDrives {
    QStringList Drives() override { return {}; }
};

struct Variant {
    const char* name;
    bool fold;
    bool folders;
    bool cached;
    std::shared_ptr<FolderCache> cache;
    std::vector<double> ms;
    QStringList paths;
};

QStringList run(const QString& tree, const QString& text, Variant& v, double* ms)
{
    SearchRequest request;
    request.text = text;
    request.folders = {tree};
    request.foldAccents = v.fold;
    request.folderNames = v.folders;
    request.cache = v.cache;
    request.noCache = !v.cache;
    NoDrives drives;
    SearchObserver observer;
    const CancelFlag cancel;
    QElapsedTimer timer;
    timer.start();
    SearchOutcome outcome = RunSearchSession(request, drives, observer, cancel);
    *ms = double(timer.nsecsElapsed()) / 1e6;
    return outcome.paths;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_search_match TREE TEXT RUNS [VARIANT]\n");
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[2]);
    const int runs = std::atoi(argv[3]);
    std::vector<Variant> variants = {
        {"live_plain", false, false, false, nullptr, {}, {}},
        {"live_folders", false, true, false, nullptr, {}, {}},
        {"live_fold", true, false, false, nullptr, {}, {}},
        {"cached_plain", false, false, true, nullptr, {}, {}},
        {"cached_fold", true, false, true, nullptr, {}, {}},
        {"cached_folders", false, true, true, nullptr, {}, {}},
    };
    if (argc == 5)
        std::erase_if(variants, [only = std::string(argv[4])](const Variant& v) { return v.name != only; });
    double ms = 0;
    std::map<std::pair<bool, bool>, QStringList> live;
    for (Variant& v : variants) {
        if (v.cached) {
            v.cache = std::make_shared<FolderCache>();
            v.paths = run(tree, text, v, &ms); // fills the cache
        } else {
            live[{v.fold, v.folders}] = run(tree, text, v, &ms);
        }
    }
    for (int i = 0; i < runs; ++i) {
        for (Variant& v : variants) {
            const QStringList paths = run(tree, text, v, &ms);
            v.ms.push_back(ms);
            const auto same = live.find({v.fold, v.folders});
            if (same != live.end() && paths != same->second) {
                std::fprintf(stderr, "%s: results differ from the live walk\n", v.name);
                return 1;
            }
        }
    }
    for (const auto& [choices, paths] : live)
        std::printf("matches_fold%d_folders%d %lld\n", int(choices.first), int(choices.second),
                    qlonglong(paths.size()));
    for (const Variant& v : variants)
        std::printf("%s_ms_median %.2f\n%s_ms_min %.2f\n%s_ms_max %.2f\n", v.name, median(v.ms), v.name,
                    *std::min_element(v.ms.begin(), v.ms.end()), v.name,
                    *std::max_element(v.ms.begin(), v.ms.end()));
    return 0;
}
