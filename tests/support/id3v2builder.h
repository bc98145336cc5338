#pragma once

// ID3v2 tags built from bytes, for tests: frames of every version, sizes
// syncsafe or plain, unsynchronisation, extended headers and footers.

#include <QByteArray>
#include <QString>

namespace id3test {

inline QByteArray Syncsafe(quint32 n)
{
    QByteArray b(4, '\0');
    b[0] = char((n >> 21) & 0x7F);
    b[1] = char((n >> 14) & 0x7F);
    b[2] = char((n >> 7) & 0x7F);
    b[3] = char(n & 0x7F);
    return b;
}

inline QByteArray Plain(quint32 n, int bytes = 4)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i)
        b += char((n >> (8 * i)) & 0xFF);
    return b;
}

/** A frame of a tag of version major: its id, data and (v2.3/2.4) flags; v2.4 sizes syncsafe. */
inline QByteArray Frame(int major, const QByteArray& id, const QByteArray& data, quint16 flags = 0)
{
    if (major == 2)
        return id + Plain(quint32(data.size()), 3) + data;
    return id + (major == 4 ? Syncsafe(quint32(data.size())) : Plain(quint32(data.size()))) + Plain(flags, 2) + data;
}

/** A text frame in ISO-8859-1 (encoding 0) or as already encoded bytes after the encoding byte. */
inline QByteArray TextFrame(int major, const QByteArray& id, const QByteArray& text, char encoding = 0)
{
    return Frame(major, id, encoding + text);
}

/** Text as UTF-16 with a little-endian byte-order mark. */
inline QByteArray Utf16Bom(const QString& text)
{
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
}

/** Text as UTF-16BE without a mark. */
inline QByteArray Utf16Be(const QString& text)
{
    QByteArray b;
    for (QChar c : text) {
        b += char(c.unicode() >> 8);
        b += char(c.unicode() & 0xFF);
    }
    return b;
}

/** A COMM frame: encoding 0, language "eng", description, text. */
inline QByteArray CommFrame(int major, const QByteArray& description, const QByteArray& text)
{
    return Frame(major, major == 2 ? "COM" : "COMM", QByteArray("\0eng", 4) + description + '\0' + text);
}

/** A whole tag: header (size syncsafe), frames, padding bytes of zero; a v2.4 footer when footer. */
inline QByteArray Tag(int major, const QByteArray& frames, int padding = 0, quint8 flags = 0, bool footer = false)
{
    const QByteArray body = frames + QByteArray(padding, '\0');
    if (footer)
        flags |= 0x10;
    QByteArray tag = "ID3" + QByteArray(1, char(major)) + QByteArray(1, '\0') + QByteArray(1, char(flags))
                     + Syncsafe(quint32(body.size())) + body;
    if (footer)
        tag += "3DI" + QByteArray(1, char(major)) + QByteArray(1, '\0') + QByteArray(1, char(flags))
               + Syncsafe(quint32(body.size()));
    return tag;
}

/** Bytes unsynchronised: a zero byte after every 0xFF that is followed by 0xE0 or more, or by zero, or ends. */
inline QByteArray Unsynchronised(const QByteArray& bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (uchar(bytes[i]) == 0xFF && (i + 1 == bytes.size() || uchar(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == 0))
            out += '\0';
    }
    return out;
}

} // namespace id3test
