// songhound-cli info FILE...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "cli/tagfields.h"
#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/moduletag.h"
#include "results/songdetails.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace {

/** The block of lines of one song. */
void PutSong(QTextStream& out, const QString& path, const SongReading& song)
{
    clsMP3time mp3;
    mp3.SetFields(song.info);
    out << "File:  ";
    PutPath(out, path);
    out << '\n';
    // The information's lines end in CR LF (as the program's window shows them); here in LF.
    out << FileInfoText(mp3).replace(u"\r\n"_s, u"\n"_s);
    const SongDetailTexts cells = SongDetailsOf(path, song);
    out << "Length cell:  " << cells.length << '\n';
    out << "Size cell:  " << cells.size << '\n';
    out << "Genre cell:  " << cells.genre << '\n';
    TagInfo tag;
    if (TagFromBlock(Id3v1Block(path, song.info), tag))
        PrintTagFields(tag, out);
    else
        out << "ID3v1:  none\n";
    if (song.v2)
        PrintId3v2Fields(*song.v2, out);
}

} // namespace

int CmdInfo(const QStringList& args, CliIo& io)
{
    QStringList files = args;
    if (!files.isEmpty() && files.first() == u"--")
        files.removeFirst();
    if (files.isEmpty()) {
        io.err << "songhound-cli: info needs at least one FILE (see --help)\n";
        return CliExit::kBadInput;
    }
    // Each song's lines are made in memory and go out through the line writer's blocks (one
    // write for many songs, never later than 50 ms after the block was begun).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream song(&buffer);
    PathLineWriter lines(io.out, '\n');
    int code = CliExit::kOk;
    bool firstBlock = true;
    for (const QString& path : files) {
        // One opening of the file for everything shown: the analysis and both tags.
        const std::optional<SongReading> reading = ReadSong(path, Id3v2Fields::All);
        if (!reading) {
            lines.Flush(); // the message comes after the songs before it
            io.err << "songhound-cli: cannot read ";
            PutPath(io.err, path);
            io.err << '\n';
            io.err.flush();
            code = CliExit::kBadInput;
            continue;
        }
        if (!firstBlock)
            song << '\n';
        firstBlock = false;
        PutSong(song, path, *reading);
        song.flush();
        lines.PutBytes(bytes);
        bytes.resize(0); // keeps its room for the next song
        buffer.seek(0);
    }
    lines.Flush();
    return code;
}
