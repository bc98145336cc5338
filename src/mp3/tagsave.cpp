#include "mp3/tagsave.h"

#include "core/pathbytes.h"
#include "core/savefile.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "mp3/mpegstream.h"

#include <QBuffer>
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

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

/** Rewrites the file in place from its first changed byte to its last one. */
TagSaveResult RewriteInPlace(const QString& path, const QByteArray& old, const QByteArray& now)
{
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(old.size(), now.size());
    while (prefix < shorter && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    if (old.size() == now.size()) {
        while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
            ++suffix;
    }
    QFile file;
    if (!OpenPathFile(file, path, QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return Failed(TagSaveFailure::System, file.errorString());
    const QByteArrayView part = QByteArrayView(now).sliced(prefix, now.size() - suffix - prefix);
    if (!file.seek(prefix) || file.write(part.data(), part.size()) != part.size())
        return Failed(TagSaveFailure::System, file.errorString());
    if (now.size() < old.size() && !file.resize(now.size()))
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
    QFile in;
    if (!OpenPathFile(in, path, QIODevice::ReadOnly))
        return Failed(TagSaveFailure::System, in.errorString());
    const QByteArray old = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return Failed(TagSaveFailure::System, in.errorString());
    in.close();

    {
        QBuffer buffer;
        buffer.setData(old);
        buffer.open(QIODevice::ReadOnly);
        if (!AnalyzeMpegStream(buffer).found)
            return Failed(TagSaveFailure::NotMpeg, u"no MPEG audio frame was found in it: it is not an MP3 file"_s);
    }

    // The pieces of the new file: up to the ID3v2 tag, the tag, up to the ID3v1 tag, the ID3v1 tag.
    const bool hasV1 = old.size() >= TagLayout::kSize
                       && std::memcmp(old.constData() + old.size() - TagLayout::kSize, "TAG", 3) == 0;
    const qsizetype v1Start = hasV1 ? old.size() - TagLayout::kSize : old.size();
    qsizetype tagStart = 0;
    qsizetype tagEnd = 0;
    QByteArray tag;
    if (edit.any()) {
        if (const std::optional<Id3v2Tag> v2 = ReadId3v2Tag(old, Id3v2Fields::All);
            v2 && v2->offset + v2->size <= v1Start) {
            tag = EditedId3v2Tag(old.mid(v2->offset, v2->size), edit);
            if (!tag.isEmpty()) {
                tagStart = qsizetype(v2->offset);
                tagEnd = qsizetype(v2->offset + v2->size);
            }
        }
    }
    const QByteArrayView bytes(old);
    const QByteArrayView pieces[] = {bytes.first(tagStart), QByteArrayView(tag),
                                     bytes.sliced(tagEnd, v1Start - tagEnd), QByteArrayView(id3v1)};

    if (HardLinks(path) > 1) {
        QByteArray now;
        for (const QByteArrayView piece : pieces)
            now += piece;
        return RewriteInPlace(path, old, now);
    }
    QString reason;
    const bool written = ReplaceFileKeepingAttributes(
        path,
        [&pieces](QIODevice& file) {
            for (const QByteArrayView piece : pieces) {
                if (file.write(piece.data(), piece.size()) != piece.size())
                    return false;
            }
            return true;
        },
        &reason);
    if (!written)
        return Failed(TagSaveFailure::System, reason);
    return {};
}
