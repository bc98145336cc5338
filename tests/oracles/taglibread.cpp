// Prints what TagLib reads from an MP3 file, for the tests that check an
// edited tag the way other programs read it: "title\tartist\talbum\tyear\tcomment\tgenre"
// on one line, UTF-8; the ID3v2 version on a second line (0 without ID3v2).

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    TagLib::MPEG::File file(argv[1], false);
    if (!file.isValid())
        return 1;
    const TagLib::Tag* tag = file.tag();
    std::printf("%s\t%s\t%s\t%u\t%s\t%s\n", tag->title().toCString(true), tag->artist().toCString(true),
                tag->album().toCString(true), tag->year(), tag->comment().toCString(true),
                tag->genre().toCString(true));
    TagLib::ID3v2::Tag* v2 = file.hasID3v2Tag() ? file.ID3v2Tag(false) : nullptr;
    std::printf("%u\n", v2 ? v2->header()->majorVersion() : 0u);
    return 0;
}
