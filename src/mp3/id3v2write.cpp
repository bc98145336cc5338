#include "mp3/id3v2write.h"

#include "mp3/id3v2tag.h"
#include "mp3/latin1.h"

#include <QList>

#include <array>

namespace {

enum Kind { kTitle, kArtist, kAlbum, kYear, kComment, kGenre, kKinds };

/** The frame ids of a field in a tag of version major; the first is the one a new frame gets. */
QList<QByteArray> IdsOf(Kind kind, int major)
{
    const bool v22 = major == 2;
    switch (kind) {
    case kTitle: return {v22 ? "TT2" : "TIT2"};
    case kArtist: return {v22 ? "TP1" : "TPE1"};
    case kAlbum: return {v22 ? "TAL" : "TALB"};
    case kYear:
        if (v22)
            return {"TYE"};
        return major == 4 ? QList<QByteArray>{"TDRC", "TYER"} : QList<QByteArray>{"TYER", "TDRC"};
    case kComment: return {v22 ? "COM" : "COMM"};
    case kGenre: return {v22 ? "TCO" : "TCON"};
    default: return {};
    }
}

QByteArray Utf16WithBom(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

/** The encoding byte written for text in a tag of version major, and the text's bytes. */
std::pair<char, QByteArray> Encoded(int major, const QString& text)
{
    if (major == 4)
        return {3, text.toUtf8()};
    if (IsLatin1Text(text))
        return {0, TextToLatin1(text)};
    return {1, Utf16WithBom(text)};
}

QByteArray Terminator(char encoding)
{
    return encoding == 1 || encoding == 2 ? QByteArray(2, '\0') : QByteArray(1, '\0');
}

QByteArray Syncsafe(quint32 n)
{
    QByteArray b(4, '\0');
    b[0] = char((n >> 21) & 0x7F);
    b[1] = char((n >> 14) & 0x7F);
    b[2] = char((n >> 7) & 0x7F);
    b[3] = char(n & 0x7F);
    return b;
}

QByteArray BigEndian(quint32 n, int bytes)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i)
        b += char((n >> (8 * i)) & 0xFF);
    return b;
}

/** Unsynchronisation of frame data: a zero after every 0xFF followed by 0xE0 or more or by zero, or at the end. */
QByteArray Unsynchronised(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (uchar(bytes[i]) == 0xFF
            && (i + 1 == bytes.size() || uchar(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == 0))
            out += '\0';
    }
    return out;
}

/** A whole frame of a tag of version major; unsync: the tag's frames are unsynchronised (v2.4). */
QByteArray RenderFrame(int major, const QByteArray& id, QByteArray data, bool unsync)
{
    if (major == 2)
        return id + BigEndian(quint32(data.size()), 3) + data;
    quint16 flags = 0;
    if (major == 4 && unsync) {
        data = Unsynchronised(data);
        flags = 0x0002;
    }
    const QByteArray size = major == 4 ? Syncsafe(quint32(data.size())) : BigEndian(quint32(data.size()), 4);
    return id + size + BigEndian(flags, 2) + data;
}

/** The language and description of the COMM frame whose data is data ("eng" and none without one). */
std::pair<QByteArray, QString> CommentKeys(QByteArrayView data)
{
    if (data.size() < 4)
        return {"eng", QString()};
    const quint8 encoding = quint8(data[0]);
    const QByteArray language = data.sliced(1, 3).toByteArray();
    const QByteArrayView rest = data.sliced(4);
    const bool wide = encoding == 1 || encoding == 2;
    qsizetype end = rest.size();
    for (qsizetype i = 0; i + (wide ? 1 : 0) < rest.size(); i += wide ? 2 : 1) {
        if (rest[i] == 0 && (!wide || rest[i + 1] == 0)) {
            end = i;
            break;
        }
    }
    const QStringList description = Id3v2TextValues(encoding, rest.first(end));
    return {language, description.isEmpty() ? QString() : description.first()};
}

QByteArray CommentData(int major, const QByteArray& language, const QString& description, const QString& text)
{
    // One encoding for both strings: the one the pair needs.
    const char encoding = Encoded(major, description + text).first;
    QByteArray data(1, encoding);
    data += language.left(3).leftJustified(3, ' ');
    const auto encode = [encoding](const QString& s) -> QByteArray {
        if (encoding == 3)
            return s.toUtf8();
        if (encoding == 0)
            return TextToLatin1(s);
        return Utf16WithBom(s);
    };
    data += encode(description) + Terminator(encoding) + encode(text);
    return data;
}

} // namespace

QByteArray Id3v2TextData(int major, const QString& text)
{
    const auto [encoding, bytes] = Encoded(major, text);
    return QByteArray(1, encoding) + bytes;
}

QByteArray EditedId3v2Tag(const QByteArray& tag, const Id3v2Edit& edit)
{
    const std::optional<Id3v2Tag> read = ReadId3v2Tag(tag);
    if (!read || read->offset != 0 || tag.size() < 10)
        return {};
    const int major = read->major;
    quint8 flags = quint8(tag[5]);
    if (major == 2 && (flags & 0x40))
        return {}; // a compressed v2.2 tag
    const bool footer = major == 4 && (flags & 0x10);
    // The bytes the frame spots point into.
    QByteArray source = tag;
    if (read->unsynchronised)
        source = tag.left(10) + Resynchronised(tag.mid(10, read->size - 10 - (footer ? 10 : 0)));
    if (major < 4)
        flags &= ~0x80; // written without unsynchronisation (players need none)
    const bool frameUnsync = major == 4 && (flags & 0x80);

    flags &= major == 4 ? 0xF0 : 0xE0; // flags this version does not define are not written
    // The extended header: kept when its size is believable and it holds no CRC of the frames.
    QByteArray extended;
    if (flags & 0x40) {
        const qint64 framesStart = read->frames.isEmpty() ? read->framesEnd : read->frames.first().offset;
        qint64 length = 0;
        if (source.size() >= 14) {
            const uchar* e = reinterpret_cast<const uchar*>(source.constData()) + 10;
            if (major == 3)
                length = 4 + ((qint64(e[0]) << 24) | (qint64(e[1]) << 16) | (qint64(e[2]) << 8) | e[3]);
            else if (((e[0] | e[1] | e[2] | e[3]) & 0x80) == 0)
                length = (qint64(e[0]) << 21) | (qint64(e[1]) << 14) | (qint64(e[2]) << 7) | e[3];
        }
        if (length >= 6 && length <= 64 && 10 + length == framesStart && 10 + length <= source.size())
            extended = source.mid(10, length);
        const bool crc = major == 3 ? (extended.size() >= 6 && (uchar(extended[4]) & 0x80))
                                    : (extended.size() >= 6 && (uchar(extended[5]) & 0x20));
        if (crc || major == 2 || extended.isEmpty()) {
            extended.clear();
            flags &= ~0x40;
        }
    }

    const std::array<const std::optional<QString>*, kKinds> changes = {
        &edit.title, &edit.artist, &edit.album, &edit.year, &edit.comment, &edit.genre};
    // For each changed field, the frame it replaces (the one the reader shows), if any.
    std::array<qsizetype, kKinds> replaced;
    replaced.fill(-1);
    for (int k = 0; k < kKinds; ++k) {
        if (!*changes[k])
            continue;
        const QList<QByteArray> ids = IdsOf(Kind(k), major);
        if (k == kComment) {
            replaced[k] = read->commentFrame;
            continue;
        }
        for (qsizetype i = 0; i < read->frames.size() && replaced[k] < 0; ++i) {
            if (ids.contains(read->frames[i].id))
                replaced[k] = i;
        }
    }
    const auto newFrame = [&](int k, qsizetype old) -> QByteArray {
        const QString& text = **changes[k];
        if (text.isEmpty())
            return {};
        const QByteArray id = old >= 0 ? read->frames[old].id : IdsOf(Kind(k), major).first();
        if (k == kComment) {
            std::pair<QByteArray, QString> keys{"eng", QString()};
            if (old >= 0) {
                const Id3v2FrameSpot& spot = read->frames[old];
                keys = CommentKeys(Id3v2FrameContent(QByteArrayView(source).sliced(spot.offset, spot.size), major,
                                                     frameUnsync));
            }
            return RenderFrame(major, id, CommentData(major, keys.first, keys.second, text), frameUnsync);
        }
        return RenderFrame(major, id, Id3v2TextData(major, text), frameUnsync);
    };

    QByteArray frames;
    for (qsizetype i = 0; i < read->frames.size(); ++i) {
        const Id3v2FrameSpot& spot = read->frames[i];
        int kind = -1;
        for (int k = 0; k < kKinds; ++k) {
            if (replaced[k] == i)
                kind = k;
        }
        if (kind >= 0) {
            frames += newFrame(kind, i);
            continue;
        }
        // A field cleared takes all its frames with it (a second one would show
        // instead); the comment those without a description.
        bool cleared = false;
        for (int k = 0; k < kKinds; ++k) {
            if (!*changes[k] || !(*changes[k])->isEmpty() || !IdsOf(Kind(k), major).contains(spot.id))
                continue;
            if (k != kComment) {
                cleared = true;
                continue;
            }
            const QByteArray content =
                Id3v2FrameContent(QByteArrayView(source).sliced(spot.offset, spot.size), major, frameUnsync);
            cleared = !content.isEmpty() && quint8(content[0]) <= 3 && CommentKeys(content).second.isEmpty();
        }
        if (!cleared)
            frames += source.mid(spot.offset, spot.size);
    }
    for (int k = 0; k < kKinds; ++k) {
        if (*changes[k] && replaced[k] < 0)
            frames += newFrame(k, -1);
    }

    const qint64 content = extended.size() + frames.size();
    const qint64 room = read->size - 10 - (footer ? 10 : 0);
    qint64 padding = 0;
    if (!footer)
        padding = content <= room ? room - content : kId3v2GrowthPadding;
    const quint32 bodySize = quint32(content + padding);
    QByteArray header = tag.left(5) + char(flags) + Syncsafe(bodySize);
    QByteArray out = header + extended + frames + QByteArray(padding, '\0');
    if (footer)
        out += "3DI" + header.mid(3, 3) + Syncsafe(bodySize);
    return out;
}
