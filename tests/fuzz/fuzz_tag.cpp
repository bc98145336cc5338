// ID3v1 reading and the in-place update over any bytes: the reader never
// crashes, and a write changes nothing but the last 128 bytes (or appends
// them), after which the tag reads back as written.

#include "mp3/latin1.h"
#include "mp3/moduletag.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer reader;
    reader.setData(bytes);
    if (!reader.open(QIODevice::ReadOnly))
        return 0;
    TagInfo tag;
    const bool hasTag = ReadTagFrom(reader, tag);
    if (hasTag != (bytes.size() >= 128 && bytes.right(128).startsWith("TAG")))
        __builtin_trap();
    if (hasTag && (tag.Title.size() != 30 || tag.Year.size() != 4 || tag.Comment.size() != 30))
        __builtin_trap();

    // Fields made from the input itself, any characters at all.
    const QString text = QString::fromUtf8(bytes.left(120));
    const QString a = text.left(40), b = text.mid(40, 40), c = text.mid(80);
    const QByteArray block = TagBlock(a, b, c, text, text.left(6), size ? data[0] : 0);
    if (block.size() != 128)
        __builtin_trap();
    QByteArray file = bytes;
    QBuffer writer(&file);
    if (!writer.open(QIODevice::ReadWrite) || !WriteTagTo(writer, block))
        __builtin_trap();
    writer.close();
    if (hasTag) {
        if (file.size() != bytes.size() || file.left(bytes.size() - 128) != bytes.left(bytes.size() - 128))
            __builtin_trap();
    } else if (file.size() != bytes.size() + 128 || file.left(bytes.size()) != bytes) {
        __builtin_trap();
    }
    if (file.right(128) != block)
        __builtin_trap();
    TagInfo back;
    if (!TagFromBlock(file.right(128), back) || TextToLatin1(back.Title) != block.mid(3, 30))
        __builtin_trap();
    if (TextToLatin1(Latin1ToText(bytes)) != bytes)
        __builtin_trap();
    return 0;
}
