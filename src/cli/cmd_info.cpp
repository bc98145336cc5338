// songhound-cli info FILE...

#include "cli/climessages.h"
#include "cli/commands.h"
#include "cli/tagfields.h"
#include "mp3/clsmp3time.h"
#include "mp3/fileinfo.h"
#include "mp3/moduletag.h"
#include "results/songdetails.h"

#include <QBuffer>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kInfoBlock = 64 * 1024;
constexpr qint64 kLongestWaitMs = 50;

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
    // The songs' lines are made in memory and go out in blocks of about 64 KiB (one write for many
    // songs), never later than 50 ms after the block was begun.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream song(&buffer);
    PathLineWriter lines(io.out, '\n');
    QElapsedTimer waiting;
    waiting.start();
    const auto send = [&] {
        song.flush();
        lines.PutBytes(bytes);
        lines.Flush();
        bytes.clear();
        buffer.seek(0);
        waiting.restart();
    };
    int code = CliExit::kOk;
    bool firstBlock = true;
    for (const QString& path : files) {
        // One opening of the file for everything shown: the analysis and both tags.
        const std::optional<SongReading> reading = ReadSong(path, Id3v2Fields::All);
        if (!reading) {
            send(); // the message comes after the songs before it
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
        if (bytes.size() >= kInfoBlock || waiting.elapsed() >= kLongestWaitMs)
            send();
    }
    send();
    return code;
}
