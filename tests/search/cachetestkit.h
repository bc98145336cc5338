#pragma once

// What the folder cache's tests share: walks through a cache or live, in lines
// that can be compared, and a clock that lets only the folders' looks decide.

#include "core/pathbytes.h"
#include "search/foldercache.h"
#include "search/folderwalker.h"

#include <QStringList>

#include <ctime>
#include <string_view>

using namespace Qt::StringLiterals;

// Each test file uses only some of these helpers.
namespace {

/** Every entry a walk gives, in order: folder|name, "/" after a folder. */
struct Recorder final : WalkVisitor {
    QStringList lines;
    void Entry(const QString& folder, const DirEntry& entry) override
    {
        lines.append(folder + u'|' + PathFromBytes(QByteArrayView(entry.name, qsizetype(entry.length)))
                     + (entry.isFolder ? u"/"_s : QString()));
    }
};

/** The test a cache may remember per folder: names ending in ".mp3", or (by another key) holding an "o". */
struct SongTest final : RememberedTest {
    QByteArray key = "ends in .mp3";
    mutable int tested = 0; // entries asked about
    QByteArray Key() const override { return key; }
    bool Passes(const DirEntry& entry) const override
    {
        ++tested;
        const std::string_view name(entry.name, entry.length);
        return key == "ends in .mp3" ? name.ends_with(".mp3") : name.find('o') != name.npos;
    }
};

/** The paths of the entries that passed, in order. */
struct Finds final : FoundVisitor {
    QStringList lines;
    void Found(const QString&, const QString& path) override { lines.append(path); }
};

/** The same from a live walk, as a cache's Find gives them. */
struct LiveFound final : WalkVisitor {
    const SongTest& test;
    QStringList lines;
    explicit LiveFound(const SongTest& t) : test(t) {}
    void Entry(const QString& folder, const DirEntry& entry) override
    {
        if (test.Passes(entry))
            lines.append(JoinFolder(folder, PathFromBytes(QByteArrayView(entry.name, qsizetype(entry.length)))));
    }
};

[[maybe_unused]] QStringList walk(const QString& folder, WalkOptions options, FolderCache* cache)
{
    Recorder recorder;
    WalkFolderThrough(cache, folder, options, recorder);
    return recorder.lines;
}

[[maybe_unused]] QStringList walkSongs(const QString& folder, WalkOptions options, FolderCache* cache,
                      const QByteArray& key = "ends in .mp3", int* tested = nullptr)
{
    SongTest test;
    test.key = key;
    QStringList lines;
    if (cache) {
        Finds found;
        cache->Find(folder, options, test, found);
        lines = found.lines;
    } else {
        LiveFound live(test);
        WalkFolder(folder, options, live);
        lines = live.lines;
    }
    if (tested)
        *tested = test.tested;
    return lines;
}

/** The cache's clock an hour ahead: no folder of the test is new to it, so only stamps decide. */
[[maybe_unused]] void stampsDecide(FolderCache& cache)
{
    cache.SetClockForTests([] {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        now.tv_sec += 3600;
        return now;
    });
}

[[maybe_unused]] QByteArray bytes(const QString& path)
{
    return PathToBytes(path);
}

} // namespace
