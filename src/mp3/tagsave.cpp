#include "mp3/tagsave.h"

#include "core/pathbytes.h"
#include "core/savefile.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "mp3/mpegfile.h"
#include "mp3/mpegstream.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

TagSaveResult Failed(TagSaveFailure failure, const QString& reason)
{
    return {failure, reason};
}

/** The number of names the file has (1 where the system cannot tell). */
qint64 HardLinks(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(PathToBytes(path).constData(), &st) == 0)
        return qint64(st.st_nlink);
#else
    Q_UNUSED(path);
#endif
    return 1;
}

/** What saving needs to know of the file as it is. */
struct OldFile {
    qint64 size = 0;
    bool mpeg = false;
    qint64 v1Start = 0; // where the ID3v1 tag starts (the file's end without one)
    qint64 tagStart = 0; // the ID3v2 tag that is rewritten (none: tagStart == tagEnd)
    qint64 tagEnd = 0;
    QByteArray tag;      // its bytes as they are
};

/** Copies bytes [from, to) of in to out in blocks of 1 MiB. */
bool CopyRange(QFile& in, qint64 from, qint64 to, QIODevice& out)
{
    constexpr qint64 kBlock = 1 << 20;
    QByteArray block(std::min(kBlock, std::max<qint64>(0, to - from)), Qt::Uninitialized);
    if (!in.seek(from))
        return false;
    for (qint64 at = from; at < to;) {
        const qint64 n = in.read(block.data(), std::min<qint64>(block.size(), to - at));
        if (n <= 0 || out.write(block.constData(), n) != n)
            return false;
        at += n;
    }
    return true;
}

/**
 * Rewrites the file in place: a tag of the same size over the old one (only
 * its changed bytes), else everything from the tag on; then the ID3v1 tag.
 */
TagSaveResult RewriteInPlace(const QString& path, const OldFile& old, const QByteArray& tag, const QByteArray& id3v1)
{
    QFile file;
    if (!OpenPathFile(file, path, QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return Failed(TagSaveFailure::System, file.errorString());
    const auto put = [&file](qint64 at, QByteArrayView bytes) {
        return file.seek(at) && file.write(bytes.data(), bytes.size()) == bytes.size();
    };
    bool ok = true;
    qint64 end = old.size;
    if (tag.size() == old.tag.size()) {
        qsizetype first = 0;
        qsizetype last = tag.size();
        while (first < last && tag[first] == old.tag[first])
            ++first;
        while (last > first && tag[last - 1] == old.tag[last - 1])
            --last;
        ok = put(old.tagStart + first, QByteArrayView(tag).sliced(first, last - first)) && put(old.v1Start, id3v1);
        end = old.v1Start + id3v1.size();
    } else {
        QByteArray rest(old.v1Start - old.tagEnd, Qt::Uninitialized);
        ok = file.seek(old.tagEnd) && file.read(rest.data(), rest.size()) == rest.size()
             && put(old.tagStart, tag + rest + id3v1);
        end = old.tagStart + tag.size() + rest.size() + id3v1.size();
    }
    if (ok && end < file.size())
        ok = file.resize(end);
    if (!ok)
        return Failed(TagSaveFailure::System, file.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return Failed(TagSaveFailure::System, SystemReason(errno));
#endif
    return {};
}

} // namespace

TagSaveResult SaveSongTags(const QString& path, const QByteArray& id3v1, const Id3v2Edit& edit)
{
    if (id3v1.size() != TagLayout::kSize)
        return Failed(TagSaveFailure::System, SystemReason(EINVAL));
    if (path.isEmpty() || !TagFileExists(path))
        return Failed(TagSaveFailure::Missing, SystemReason(ENOENT));
    // A file the user made read-only (no write bit for anyone) stays
    // unchanged, even for a user (root) whom the system would let write it.
    if (!PathInfoOf(path).writable)
        return Failed(TagSaveFailure::ReadOnly, u"the file is read-only"_s);
    // What is there: MPEG audio, the tags and where they lie (a few reads, not the whole file).
    OldFile old;
    const bool opened = ReadFromFile(path, [&](MpegSource& source) {
        old.size = source.size();
        old.mpeg = AnalyzeMpegStream(source).found;
        char marker[3] = {};
        const bool hasV1 = old.size >= TagLayout::kSize
                           && source.readAt(old.size - TagLayout::kSize, marker, 3) == 3
                           && std::memcmp(marker, "TAG", 3) == 0;
        old.v1Start = hasV1 ? old.size - TagLayout::kSize : old.size;
        if (!edit.any())
            return;
        if (const std::optional<Id3v2Tag> v2 = ReadId3v2Tag(source, Id3v2Fields::GenreOnly);
            v2 && v2->offset + v2->size <= old.v1Start) {
            old.tag = QByteArray(v2->size, Qt::Uninitialized);
            if (source.readAt(v2->offset, old.tag.data(), v2->size) != v2->size) {
                old.tag.clear();
                return;
            }
            old.tagStart = v2->offset;
            old.tagEnd = v2->offset + v2->size;
        }
    });
    if (!opened)
        return Failed(TagSaveFailure::System, SystemReason(errno ? errno : EIO));
    if (!old.mpeg)
        return Failed(TagSaveFailure::NotMpeg, u"no MPEG audio frame was found in it: it is not an MP3 file"_s);

    QByteArray tag;
    if (!old.tag.isEmpty())
        tag = EditedId3v2Tag(old.tag, edit);
    if (tag.isEmpty()) { // no ID3v2 tag, or one that cannot be rewritten: it stays as it is
        old.tagStart = old.tagEnd = 0;
        old.tag.clear();
    }
    if (HardLinks(path) > 1)
        return RewriteInPlace(path, old, tag, id3v1);

    // The new file: up to the ID3v2 tag, the new tag, up to the ID3v1 tag, the ID3v1 tag.
    QFile in;
    if (!OpenPathFile(in, path, QIODevice::ReadOnly))
        return Failed(TagSaveFailure::System, in.errorString());
    QString reason;
    const bool written = ReplaceFileKeepingAttributes(
        path,
        [&](QIODevice& file) {
            return CopyRange(in, 0, old.tagStart, file) && file.write(tag) == tag.size()
                   && CopyRange(in, old.tagEnd, old.v1Start, file) && file.write(id3v1) == id3v1.size();
        },
        &reason);
    if (!written && in.error() != QFileDevice::NoError)
        reason = in.errorString();
    if (!written)
        return Failed(TagSaveFailure::System, reason);
    return {};
}
