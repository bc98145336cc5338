#include "mp3/id3v2tag.h"

#include "core/pathbytes.h"
#include "mp3/moduletag.h"
#include "mp3/mpegfile.h"
#include "mp3/mpegreader.h"
#include "mp3/mpegstream.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBlock = 8192; // the frames after a picture and the start of the audio (a long tag's start)
constexpr qint64 kAudioLook = mpegscan::kSmallRead; // what the MPEG analysis reads first where the audio starts
constexpr qint64 kEndLook = mpegscan::kEndRead;      // what the MPEG analysis reads at the end of the file
constexpr qint64 kLargestTextFrame = 1 << 20; // a text frame larger than this is skipped, not read
constexpr int kMostFrames = 4096;

/** Reads a source through one 4 KiB block: the frame headers of a tag rarely cost a read each. */
class BlockReader {
public:
    explicit BlockReader(MpegSource& source) : m_source(source), m_size(source.size()) {}
    qint64 size() const { return m_size; }

    /** n bytes at pos; false when the file does not have them all. */
    bool read(qint64 pos, qint64 n, char* out)
    {
        if (pos < 0 || n < 0 || pos > m_size - n)
            return false;
        if (n > kBlock)
            return m_source.readAt(pos, out, n) == n;
        if (pos < m_pos || pos + n > m_pos + m_held) {
            m_pos = pos;
            m_held = std::max<qint64>(0, m_source.readAt(pos, m_block, std::min(blockAt(pos, n), m_size - pos)));
            if (m_held < n)
                return false;
        }
        std::memcpy(out, m_block + (pos - m_pos), size_t(n));
        return true;
    }
    /** Reads the n bytes at pos into the block (n at most kBlock), so that reads within them need no other. */
    void hold(qint64 pos, qint64 n)
    {
        if (pos < 0 || n <= 0 || n > kBlock || pos > m_size - n || (pos >= m_pos && pos + n <= m_pos + m_held))
            return;
        m_pos = pos;
        m_held = std::max<qint64>(0, m_source.readAt(pos, m_block, n));
    }
    /**
     * The tag ends at end: a block read after the first one (past a picture)
     * reaches kAudioLook bytes beyond it when that is within kBlock, so that
     * the analysis of the same file finds the start of the audio at hand; a
     * block farther from the end (before a long padding) is one page.
     */
    void setTagEnd(qint64 end) { m_reach = end + kAudioLook; }

    QByteArray bytes(qint64 pos, qint64 n)
    {
        QByteArray out(n, Qt::Uninitialized);
        return read(pos, n, out.data()) ? out : QByteArray();
    }

private:
    qint64 blockAt(qint64 pos, qint64 n) const
    {
        // The first read is the page the MPEG analysis reads first too: the header and, in the
        // common tag, the frames before the picture (a longer start costs one more read).
        if (pos == 0)
            return std::max(n, kAudioLook);
        if (m_reach <= pos)
            return kBlock;
        const qint64 toReach = m_reach - pos;
        return std::max(n, toReach <= kBlock ? toReach : kAudioLook);
    }

    MpegSource& m_source;
    qint64 m_size;
    qint64 m_reach = 0; // see setTagEnd
    qint64 m_pos = 0;
    qint64 m_held = 0;
    char m_block[kBlock];
};

/** A file held in memory. */
class BytesSource final : public MpegSource {
public:
    explicit BytesSource(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        if (pos < 0 || pos >= m_bytes.size() || len <= 0)
            return 0;
        const qint64 n = std::min(len, m_bytes.size() - pos);
        std::memcpy(out, m_bytes.constData() + pos, size_t(n));
        return n;
    }

private:
    const QByteArray& m_bytes;
};

quint32 BigEndian(const uchar* p, int n)
{
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

quint32 Syncsafe(const uchar* p)
{
    return (quint32(p[0] & 0x7F) << 21) | (quint32(p[1] & 0x7F) << 14) | (quint32(p[2] & 0x7F) << 7)
           | quint32(p[3] & 0x7F);
}

bool IsSyncsafe(const uchar* p)
{
    return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0;
}

/** The size of a tag header's body (or of a v2.4 frame): syncsafe, or a plain number a writer put there. */
quint32 HeaderSize(const uchar* p)
{
    return IsSyncsafe(p) ? Syncsafe(p) : BigEndian(p, 4);
}

bool IsFrameIdChar(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsFrameId(const uchar* p, int n)
{
    return std::all_of(p, p + n, IsFrameIdChar);
}

/** A valid tag header at h (10 bytes): "ID3", version 2 to 4. */
bool IsTagHeader(const uchar* h)
{
    return std::memcmp(h, "ID3", 3) == 0 && h[3] >= 2 && h[3] <= 4 && h[4] != 0xFF;
}

enum class Field { None, Title, Artist, Album, Year, Comment, Genre, Track };

/** The field of the frame whose id (idLength bytes: 3 in a v2.2 tag, else 4) is at id. */
Field FieldOf(const uchar* id, int idLength)
{
    struct Entry {
        char id[5];
        Field field;
    };
    static constexpr Entry kIds[] = {
        {"TIT2", Field::Title}, {"TT2", Field::Title},   {"TPE1", Field::Artist}, {"TP1", Field::Artist},
        {"TALB", Field::Album}, {"TAL", Field::Album},   {"TDRC", Field::Year},   {"TYER", Field::Year},
        {"TYE", Field::Year},   {"COMM", Field::Comment}, {"COM", Field::Comment}, {"TCON", Field::Genre},
        {"TCO", Field::Genre},  {"TRCK", Field::Track},  {"TRK", Field::Track},
    };
    for (const Entry& e : kIds) {
        if (e.id[idLength] == '\0' && e.id[idLength - 1] != '\0' && std::memcmp(id, e.id, size_t(idLength)) == 0)
            return e.field;
    }
    return Field::None;
}

QString Joined(const QStringList& values)
{
    if (values.size() == 1) // the common field: one value
        return values.first();
    QStringList kept;
    for (const QString& v : values) {
        if (!v.isEmpty())
            kept += v;
    }
    return kept.join(u"; "_s);
}

/** Where a text ends in data from `from` on for the encoding (its terminator's index), and the terminator's width. */
std::pair<qsizetype, int> TextEnd(quint8 encoding, QByteArrayView data, qsizetype from)
{
    const bool wide = encoding == 1 || encoding == 2;
    if (!wide) {
        const qsizetype z = data.indexOf('\0', from);
        return {z < 0 ? data.size() : z, 1};
    }
    for (qsizetype i = from; i + 1 < data.size(); i += 2) {
        if (data[i] == 0 && data[i + 1] == 0)
            return {i, 2};
    }
    return {data.size(), 2};
}

QString DecodeOne(quint8 encoding, QByteArrayView bytes)
{
    switch (encoding) {
    case 0:
        return QString::fromLatin1(bytes);
    case 1: {
        if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
            return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
        if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)
            return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes); // no mark: as most writers
    }
    case 2:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    case 3:
        return QString::fromUtf8(bytes);
    default:
        return QString();
    }
}

/** The tag being read: its walk over the frames. */
class TagWalk {
public:
    TagWalk(BlockReader& in, Id3v2Tag& tag, Id3v2Fields fields) : m_in(in), m_tag(tag), m_fields(fields) {}

    /** Walks the frames in [pos, end) of in. */
    void Walk(qint64 pos, qint64 end, bool frameUnsync);

private:
    bool ValidNext(qint64 pos, qint64 end);
    void Take(Field field, QByteArray data);

    BlockReader& m_in;
    Id3v2Tag& m_tag;
    Id3v2Fields m_fields;
    bool m_genreFound = false;
};

bool TagWalk::ValidNext(qint64 pos, qint64 end)
{
    if (pos == end)
        return true;
    const int idLength = m_tag.major == 2 ? 3 : 4;
    uchar id[4];
    if (pos > end || end - pos < idLength || !m_in.read(pos, idLength, reinterpret_cast<char*>(id)))
        return pos <= end;
    return id[0] == 0 || IsFrameId(id, idLength);
}

void TagWalk::Walk(qint64 pos, qint64 end, bool frameUnsync)
{
    const int major = m_tag.major;
    const int headerLength = major == 2 ? 6 : 10;
    const int idLength = major == 2 ? 3 : 4;
    m_tag.frames.reserve(m_tag.frames.size() + 16); // a tag as taggers write it: one allocation
    for (int count = 0; count < kMostFrames && end - pos >= headerLength; ++count) {
        uchar h[10];
        if (!m_in.read(pos, headerLength, reinterpret_cast<char*>(h)))
            break;
        if (h[0] == 0 || !IsFrameId(h, idLength))
            break; // padding (or damage): the frames end here
        qint64 size = 0;
        if (major == 2) {
            size = BigEndian(h + 3, 3);
        } else if (major == 3) {
            size = BigEndian(h + 4, 4);
        } else {
            size = HeaderSize(h + 4);
            // Some writers put plain numbers in v2.4 frame sizes: believe the reading that lands on a frame.
            const qint64 plain = BigEndian(h + 4, 4);
            if (plain != size && !ValidNext(pos + 10 + size, end) && ValidNext(pos + 10 + plain, end))
                size = plain;
        }
        const qint64 frameEnd = pos + headerLength + size;
        if (frameEnd > end)
            break; // a size past the tag: nothing more is believed
        m_tag.frames.append({QByteArray(reinterpret_cast<const char*>(h), idLength), pos, frameEnd - pos});
        m_tag.framesEnd = frameEnd;
        const Field field = FieldOf(h, idLength);
        const bool wanted = m_fields == Id3v2Fields::All ? field != Field::None : field == Field::Genre;
        if (wanted && size <= kLargestTextFrame) {
            const QByteArray frame = m_in.bytes(pos, frameEnd - pos);
            if (QByteArray data = Id3v2FrameContent(frame, major, frameUnsync); !data.isEmpty())
                Take(field, std::move(data));
        }
        pos = frameEnd;
        if (m_fields == Id3v2Fields::GenreOnly && m_genreFound)
            break;
    }
}

void TagWalk::Take(Field field, QByteArray data)
{
    if (data.isEmpty())
        return;
    const quint8 encoding = quint8(data[0]);
    if (field == Field::Comment) {
        // Encoding, a 3-letter language, a description, then the text. The comment is the first
        // frame without a description: those with one ("iTunNORM", ...) are other programs' data.
        if (data.size() < 4 || encoding > 3 || m_tag.commentFrame >= 0)
            return;
        const QByteArrayView rest = QByteArrayView(data).sliced(4);
        const auto [descEnd, width] = TextEnd(encoding, rest, 0);
        if (!DecodeOne(encoding, rest.first(descEnd)).isEmpty())
            return;
        const qsizetype textStart = std::min(rest.size(), descEnd + width);
        m_tag.comment = Joined(Id3v2TextValues(encoding, rest.sliced(textStart)));
        m_tag.commentFrame = m_tag.frames.size() - 1;
        return;
    }
    const QStringList values = Id3v2TextValues(encoding, QByteArrayView(data).sliced(1));
    QString* target = nullptr;
    switch (field) {
    case Field::Title: target = &m_tag.title; break;
    case Field::Artist: target = &m_tag.artist; break;
    case Field::Album: target = &m_tag.album; break;
    case Field::Year: target = &m_tag.year; break;
    case Field::Genre: target = &m_tag.genre; break;
    case Field::Track: target = &m_tag.track; break;
    default: return;
    }
    if (target->isEmpty()) // the first frame of a kind with text counts
        *target = field == Field::Genre ? values.join(QChar(u'\0')) : Joined(values);
    m_genreFound = !m_tag.genre.isEmpty();
}

/** The tag whose header is at pos (size bytes in all when it has a footer, counted from its header). */
std::optional<Id3v2Tag> ReadTagAt(BlockReader& in, qint64 pos, Id3v2Fields fields, bool appended)
{
    uchar h[10];
    if (!in.read(pos, 10, reinterpret_cast<char*>(h)) || !IsTagHeader(h))
        return std::nullopt;
    Id3v2Tag tag;
    tag.major = h[3];
    tag.revision = h[4];
    tag.flags = h[5];
    tag.offset = pos;
    tag.appended = appended;
    const bool footer = tag.major == 4 && (h[5] & 0x10);
    const qint64 declared = HeaderSize(h + 6);
    const qint64 end = std::min(in.size() - (footer ? 10 : 0), pos + 10 + declared);
    tag.size = std::min(in.size() - pos, 10 + declared + (footer ? 10 : 0));
    tag.framesEnd = pos + 10;
    if (end <= pos + 10)
        return tag;
    if (tag.major == 2 && (h[5] & 0x40))
        return tag; // a compressed v2.2 tag: no frames to read
    const bool unsync = h[5] & 0x80;
    if (unsync && tag.major < 4) {
        // The whole tag is unsynchronised: read it all and walk its resynchronised bytes.
        const QByteArray body = Resynchronised(in.bytes(pos + 10, end - pos - 10));
        tag.unsynchronised = true;
        const QByteArray whole = QByteArray(reinterpret_cast<const char*>(h), 10) + body;
        BytesSource bytes(whole);
        BlockReader inner(bytes);
        qint64 start = 10;
        if (tag.major == 3 && (h[5] & 0x40)) {
            uchar e[4];
            if (!inner.read(10, 4, reinterpret_cast<char*>(e)))
                return tag;
            start += 4 + BigEndian(e, 4);
        }
        tag.framesEnd = std::min<qint64>(start, whole.size());
        TagWalk(inner, tag, fields).Walk(start, whole.size(), false);
        return tag;
    }
    qint64 start = pos + 10;
    if (h[5] & 0x40) {
        uchar e[4];
        if (!in.read(start, 4, reinterpret_cast<char*>(e)))
            return tag;
        // v2.3: the size after the size field; v2.4: the whole extended header, syncsafe.
        start += tag.major == 3 ? 4 + qint64(BigEndian(e, 4)) : qint64(HeaderSize(e));
    }
    tag.framesEnd = std::min(start, end);
    in.setTagEnd(pos + tag.size);
    TagWalk(in, tag, fields).Walk(start, end, unsync);
    return tag;
}

/** A v2.4 tag appended at the end of the file, found by its footer before an ID3v1 tag. */
std::optional<Id3v2Tag> ReadAppendedTag(BlockReader& in, Id3v2Fields fields)
{
    qint64 end = in.size();
    // The file's last kEndLook bytes in one read: the ID3v1 tag and the footer lie there, and the
    // MPEG analysis of the same file reads the same block (the frames before the tags).
    in.hold(std::max<qint64>(0, end - kEndLook), std::min(end, kEndLook));
    char marker[3];
    if (end >= TagLayout::kSize && in.read(end - TagLayout::kSize, 3, marker) && std::memcmp(marker, "TAG", 3) == 0)
        end -= TagLayout::kSize;
    uchar f[10];
    if (end < 20 || !in.read(end - 10, 10, reinterpret_cast<char*>(f)) || std::memcmp(f, "3DI", 3) != 0
        || f[3] != 4)
        return std::nullopt;
    const qint64 start = end - 20 - qint64(HeaderSize(f + 6));
    if (start < 0)
        return std::nullopt;
    return ReadTagAt(in, start, fields, true);
}

} // namespace

QString Id3v2Tag::VersionText() const
{
    return u"2."_s + QString::number(major);
}

QByteArray Id3v2FrameContent(QByteArrayView frame, int major, bool tagUnsync)
{
    const int header = major == 2 ? 6 : 10;
    if (frame.size() < header)
        return {};
    qsizetype start = header;
    bool unsync = tagUnsync && major == 4;
    if (major == 3) {
        const uchar f = uchar(frame[9]);
        if (f & 0xC0)
            return {};
        start += (f & 0x20) ? 1 : 0;
    } else if (major == 4) {
        const uchar f = uchar(frame[9]);
        if (f & 0x0C)
            return {};
        unsync = unsync || (f & 0x02);
        start += ((f & 0x40) ? 1 : 0) + ((f & 0x01) ? 4 : 0);
    }
    if (start >= frame.size())
        return {};
    const QByteArray data = frame.sliced(start).toByteArray();
    return unsync ? Resynchronised(data) : data;
}

QByteArray Resynchronised(const QByteArray& bytes)
{
    if (!bytes.contains('\xFF'))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (uchar(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

QStringList Id3v2TextValues(quint8 encoding, QByteArrayView data)
{
    QStringList values;
    if (encoding > 3)
        return values;
    qsizetype from = 0;
    while (from < data.size()) {
        const auto [end, width] = TextEnd(encoding, data, from);
        values += DecodeOne(encoding, data.sliced(from, end - from));
        from = end + width;
    }
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

QString GenreFromTcon(const QString& tcon)
{
    const auto named = [](QStringView ref) -> QString {
        if (ref == u"RX")
            return u"Remix"_s;
        if (ref == u"CR")
            return u"Cover"_s;
        bool isNumber = false;
        const uint n = ref.toUInt(&isNumber);
        if (isNumber && n <= 255 && !ExtendedGenreName(quint8(n)).isEmpty())
            return ExtendedGenreName(quint8(n));
        return ref.toString();
    };
    QStringList shown;
    for (const QString& value : tcon.split(QChar(u'\0'), Qt::SkipEmptyParts)) {
        // v2.3: "(n)" references, maybe followed by a refinement that is shown instead ("((" is a "(").
        QStringList refs;
        qsizetype i = 0;
        while (i < value.size() && value[i] == u'(' && !(i + 1 < value.size() && value[i + 1] == u'(')) {
            const qsizetype close = value.indexOf(u')', i);
            if (close < 0)
                break;
            refs += named(QStringView(value).sliced(i + 1, close - i - 1));
            i = close + 1;
        }
        QString rest = value.mid(i);
        if (rest.startsWith(u"(("))
            rest.remove(0, 1);
        rest = rest.trimmed();
        if (!rest.isEmpty())
            shown += refs.isEmpty() ? named(rest) : rest;
        else
            shown += refs;
    }
    QStringList kept;
    for (const QString& s : shown) {
        if (!s.isEmpty() && !kept.contains(s))
            kept += s;
    }
    return kept.join(u"; "_s);
}

std::optional<Id3v2Tag> ReadId3v2Tag(MpegSource& source, Id3v2Fields fields)
{
    BlockReader in(source);
    if (std::optional<Id3v2Tag> tag = ReadTagAt(in, 0, fields, false))
        return tag;
    return ReadAppendedTag(in, fields);
}

std::optional<Id3v2Tag> ReadId3v2Tag(const QByteArray& file, Id3v2Fields fields)
{
    BytesSource source(file);
    return ReadId3v2Tag(source, fields);
}

std::optional<Id3v2Tag> ReadId3v2Tag(const QString& path, Id3v2Fields fields)
{
    std::optional<Id3v2Tag> tag;
    if (!ReadFromFile(path, [&](MpegSource& source) { tag = ReadId3v2Tag(source, fields); }))
        return std::nullopt;
    return tag;
}
