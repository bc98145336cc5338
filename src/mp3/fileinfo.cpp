#include "mp3/fileinfo.h"

#include "mp3/clsmp3time.h"
#include "mp3/displayformat.h"

#include <QStringBuilder>

using namespace Qt::StringLiterals;

QString FileInfoText(const QString& path)
{
    clsMP3time mp3;
    mp3.setFileName(path);
    if (!mp3.refresh())
        return QString();
    return FileInfoText(mp3);
}

QString FileInfoText(const clsMP3time& mp3)
{
    // Each line is put together in place (QStringBuilder): no text in between is made and dropped.
    const QString crlf = u"\r\n"_s;
    QString text;
    text.reserve(320);
    text += u"Filesize:  "_s % GroupedNumberText(mp3.FileSize(), 4) % u" bytes"_s % crlf;
    text += u"Length:  "_s % QString::number(mp3.seconds()) % u" seconds   ("_s % HhMmSsText(mp3.seconds()) % u")"_s
            % crlf;
    text += u"Version:  "_s % mp3.VersionText() % u' ' % mp3.LayerText() % crlf;
    // A variable bit rate shows its average: the first frame's rate says nothing about the file.
    if (mp3.VariableBitRate())
        text += u"Encoding:  "_s % QString::number((mp3.AverageBitRate() + 500) / 1000) % u" Kb VBR"_s % crlf;
    else
        text += u"Encoding:  "_s % QString::number(mp3.BitRate() / 1000) % u" Kb "_s % crlf;
    text += u"Audio:  "_s % QString::number(mp3.Frequency()) % u" Hz "_s % mp3.ChannelModeText() % crlf;
    text += u"Padding:  "_s % BoolText(mp3.Padding()) % crlf;
    text += u"Private:  "_s % BoolText(mp3.PrivateBit()) % crlf;
    text += u"CRC Protection:  "_s % BoolText(mp3.CRCProtected()) % crlf;
    text += u"Copyrighted:  "_s % BoolText(mp3.Copyright()) % crlf;
    text += u"Original:  "_s % BoolText(mp3.Original()) % crlf;
    text += u"Emphasis:  "_s % mp3.EmphasisText() % crlf;
    return text;
}
