// songhound-cli info FILE...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "cli/tagfields.h"
#include "core/savefile.h"
#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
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
        // One opening of the file for everything shown: the analysis and both tags.
        const std::optional<SongReading> song = ReadSong(path, Id3v2Fields::All);
        if (!song) {
            io.err << "songhound-cli: cannot read ";
            PutPath(io.err, path);
            io.err << '\n';
            code = CliExit::kBadInput;
            continue;
        }
        clsMP3time mp3;
        mp3.SetFields(song->info);
        if (!firstBlock)
            io.out << '\n';
        firstBlock = false;
        io.out << "File:  ";
        PutPath(io.out, path);
        io.out << '\n';
        for (const QString& line : SplitLinesAnyEnd(FileInfoText(mp3)))
            io.out << line << '\n';
        const SongDetailTexts cells = SongDetailsOf(path, *song);
        io.out << "Length cell:  " << cells.length << '\n';
        io.out << "Size cell:  " << cells.size << '\n';
        io.out << "Genre cell:  " << cells.genre << '\n';
        TagInfo tag;
        if (TagFromBlock(Id3v1Block(path, song->info), tag))
            PrintTagFields(tag, io.out);
        else
            io.out << "ID3v1:  none\n";
        if (song->v2)
            PrintId3v2Fields(*song->v2, io.out);
    }
    return code;
}
