#pragma once

// Pictures of one colour whose decoded size is large (more than the 128 MB Qt
// decodes by default) while their files are small: they are written at test
// time into a temporary folder.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>

namespace BigPictures {

inline bool writeBytesTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

/** A PNG in true colour (decoded as 32-bit pixels); a one-colour picture compresses well. */
inline bool WritePng(const QString& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path, "PNG");
}

/** An 8-bit BMP compressed with runs (RLE8): one palette entry, every row one run after another. */
inline bool WriteBmpRle8(const QString& path, int width, int height, QColor colour)
{
    QByteArray row;
    for (int left = width; left > 0; left -= 255) {
        row += char(std::min(left, 255)); // a run of this many pixels
        row += char(0);                   // of palette entry 0
    }
    row += QByteArray("\0\0", 2); // end of the line
    QByteArray pixels = row.repeated(height);
    pixels += QByteArray("\0\1", 2); // end of the picture
    const quint32 offset = 14 + 40 + 4;
    QByteArray bmp("BM");
    appendLe(bmp, offset + quint32(pixels.size()), 4);
    appendLe(bmp, 0, 4);
    appendLe(bmp, offset, 4);
    appendLe(bmp, 40, 4);
    appendLe(bmp, quint32(width), 4);
    appendLe(bmp, quint32(height), 4);
    appendLe(bmp, 1, 2);                     // planes
    appendLe(bmp, 8, 2);                     // bits per pixel
    appendLe(bmp, 1, 4);                     // BI_RLE8
    appendLe(bmp, quint32(pixels.size()), 4);
    appendLe(bmp, 2835, 4);
    appendLe(bmp, 2835, 4);
    appendLe(bmp, 1, 4); // colours used
    appendLe(bmp, 0, 4);
    bmp += char(colour.blue());
    bmp += char(colour.green());
    bmp += char(colour.red());
    bmp += char(0);
    return writeBytesTo(path, bmp + pixels);
}

/**
 * A GIF of one colour, its pixels coded by LZW as an encoder does: each code
 * stands for the longest run of the colour in the table, which grows by one
 * run each code and starts again (clear code) when it is full.
 */
inline bool WriteGif(const QString& path, int width, int height, QColor colour)
{
    QByteArray gif("GIF89a");
    appendLe(gif, quint32(width), 2);
    appendLe(gif, quint32(height), 2);
    gif += char(0x81); // a global colour table of 4 entries
    gif += char(0);
    gif += char(0);
    for (int i = 0; i < 4; ++i) {
        gif += char(i == 0 ? colour.red() : 0);
        gif += char(i == 0 ? colour.green() : 0);
        gif += char(i == 0 ? colour.blue() : 0);
    }
    gif += ',';
    appendLe(gif, 0, 4);
    appendLe(gif, quint32(width), 2);
    appendLe(gif, quint32(height), 2);
    gif += char(0);
    constexpr int kMinCodeSize = 2;
    constexpr int kClear = 4;
    constexpr int kEnd = 5;
    gif += char(kMinCodeSize);

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    int codeSize = kMinCodeSize + 1;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            data += char(bits & 0xff);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int maxCode = kEnd; // the last code in the table
    int longest = 1;    // the longest run in the table; a run of n >= 2 has code n + 4
    qint64 remaining = qint64(width) * height;
    put(kClear);
    while (remaining > 0) {
        const int run = int(std::min<qint64>(longest, remaining));
        put(run == 1 ? 0 : run + 4);
        remaining -= run;
        if (remaining == 0)
            break;
        if (maxCode < 4095) {
            ++maxCode; // the run and one pixel more
            ++longest;
            if (maxCode >= (1 << codeSize))
                ++codeSize;
        }
        if (maxCode == 4095) {
            put(kClear);
            codeSize = kMinCodeSize + 1;
            maxCode = kEnd;
            longest = 1;
        }
    }
    put(kEnd);
    if (bitCount > 0)
        data += char(bits & 0xff);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += char(0);
    gif += ';';
    return writeBytesTo(path, gif);
}

} // namespace BigPictures
