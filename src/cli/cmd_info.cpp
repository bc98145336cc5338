// songhound-cli info FILE...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "cli/tagfields.h"
#include "core/savefile.h"
#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/id3v2tag.h"
#include "mp3/moduletag.h"
#include "results/songdetails.h"

using namespace Qt::StringLiterals;

int CmdInfo(const QStringList& args, CliIo& io)
{
    QStringList files = args;
    if (!files.isEmpty() && files.first() == u"--")
        files.removeFirst();
    if (files.isEmpty()) {
        io.err << "songhound-cli: info needs at least one FILE (see --help)\n";
        return CliExit::kBadInput;
    }
    int code = CliExit::kOk;
    bool firstBlock = true;
    for (const QString& path : files) {
        clsMP3time mp3;
        mp3.setFileName(path);
        if (!mp3.refresh()) {
            io.err << "songhound-cli: cannot read ";
            PutPath(io.err, path);
            io.err << '\n';
            code = CliExit::kBadInput;
            continue;
        }
        if (!firstBlock)
            io.out << '\n';
        firstBlock = false;
        io.out << "File:  ";
        PutPath(io.out, path);
        io.out << '\n';
        for (const QString& line : SplitLinesAnyEnd(FileInfoText(mp3)))
            io.out << line << '\n';
        const SongDetailTexts cells = SongDetails(path);
        io.out << "Length cell:  " << cells.length << '\n';
        io.out << "Size cell:  " << cells.size << '\n';
        io.out << "Genre cell:  " << cells.genre << '\n';
        TagInfo tag;
        if (ReadTag(path, tag))
            PrintTagFields(tag, io.out);
        else
            io.out << "ID3v1:  none\n";
        if (const std::optional<Id3v2Tag> v2 = ReadId3v2Tag(path))
            PrintId3v2Fields(*v2, io.out);
    }
    return code;
}
