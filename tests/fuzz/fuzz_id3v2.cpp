// The ID3v2 reader and writer over any bytes: the reader never reads outside
// the input and places the tag and its frames inside it; an edit of a tag
// reads back as written, keeps every frame it did not change byte for byte,
// keeps the version, and editing again with the same values changes nothing.

#include "mp3/id3v2tag.h"
#include "mp3/id3v2write.h"

#include <cstddef>
#include <cstdint>

namespace {

/** Text for a field made from input bytes: printable characters only (no zero, no byte-order mark). */
QString FieldText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0xFEFF || c.isSurrogate(); });
    return text.left(60);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Id3v2Tag> tag = ReadId3v2Tag(bytes);
    if (!tag)
        return 0;
    if (tag->offset < 0 || tag->size < 10 || tag->offset + tag->size > bytes.size())
        __builtin_trap();
    const qint64 span = tag->unsynchronised ? tag->size : tag->offset + tag->size;
    for (const Id3v2FrameSpot& f : tag->frames) {
        if (f.offset < 0 || f.size < 6 || f.offset + f.size > span)
            __builtin_trap();
    }
    (void)GenreFromTcon(tag->genre);
    if (ReadId3v2Tag(bytes, Id3v2Fields::GenreOnly)->genre != tag->genre)
        __builtin_trap();

    // An edit made from the input's own last bytes.
    const QByteArray tail = bytes.right(64);
    Id3v2Edit edit;
    edit.title = FieldText(tail.left(20));
    edit.artist = FieldText(tail.mid(20, 10));
    if (size % 3 == 0)
        edit.comment = FieldText(tail.mid(30, 20));
    if (size % 2 == 0)
        edit.genre = FieldText(tail.mid(50));
    const QByteArray old = bytes.mid(tag->offset, tag->size);
    const QByteArray now = EditedId3v2Tag(old, edit);
    if (now.isEmpty())
        return 0;
    if (now.left(4) != old.left(4))
        __builtin_trap(); // the version stays
    const std::optional<Id3v2Tag> back = ReadId3v2Tag(now);
    if (!back || back->title != *edit.title || back->artist != *edit.artist)
        __builtin_trap();
    if (edit.comment && back->comment != *edit.comment)
        __builtin_trap();
    if (edit.genre && back->genre != *edit.genre)
        __builtin_trap();
    if (!edit.comment && back->comment != tag->comment)
        __builtin_trap();
    if (back->album != tag->album || back->year != tag->year || back->track != tag->track)
        __builtin_trap();
    const bool footer = tag->major == 4 && (tag->flags & 0x10); // such a tag has no padding to take up a change
    if (!tag->appended && !tag->unsynchronised && !footer && now.size() < old.size())
        __builtin_trap(); // a tag at the start never shrinks: the audio stays where it is
    if (!tag->unsynchronised) {
        // Every frame not edited is in the new tag byte for byte.
        const QList<QByteArray> edited = {"TIT2", "TT2", "TPE1", "TP1", "COMM", "COM", "TCON", "TCO"};
        for (const Id3v2FrameSpot& f : tag->frames) {
            if (!edited.contains(f.id) && !now.contains(bytes.mid(f.offset, f.size)))
                __builtin_trap();
        }
    }
    if (EditedId3v2Tag(now, edit) != now)
        __builtin_trap();
    return 0;
}
