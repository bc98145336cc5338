/*
 * Fills the object's fields from an MPEG analysis, made by AnalyzeMpegFile for a path or by
 * AnalyzeMpegStream for an open device. Both ways lead to SetFields, which copies the values and
 * picks their texts. Each refresh clears the fields first and emits ReadComplete last, so a
 * listener finds the new values or cleared ones, not those of an earlier file.
 */
#include "mp3/clsmp3time.h"

#include "core/pathbytes.h"
#include "mp3/mpegfile.h"
#include "mp3/mpegstream.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

clsMP3time::clsMP3time(QObject* parent) : QObject(parent) {}

void clsMP3time::setFileName(const QString& path)
{
    ResetFields();
    m_FileName = path;
}

// m_FileName is left alone, since refresh clears the fields and then opens the file of that name.
// A zero m_FrameSize is what makes FrameFound false.
void clsMP3time::ResetFields()
{
    m_FileSize = 0;
    m_seconds = 0;
    m_FrameSize = 0;
    m_Frames = 0;
    m_BitRate = 0;
    m_VariableBitRate = false;
    m_AverageBitRate = 0;
    m_Frequency = 0;
    m_Version = 0;
    m_VersionText.clear();
    m_Layer = 0;
    m_LayerText.clear();
    m_Padding = false;
    m_PrivateBit = false;
    m_ChannelMode = 0;
    m_ChannelModeText.clear();
    m_ChannelModeExtention = 0;
    m_Copyright = false;
    m_CRCProtected = false;
    m_Original = false;
    m_Emphasis = 0;
    m_EmphasisText.clear();
}

bool clsMP3time::CanOpenFile(const QString& path) const
{
    // Only a plain file: a folder cannot be read, and a pipe or device could block or never end.
    return IsPlainFile(path);
}

bool clsMP3time::refresh()
{
    ResetFields();
    bool result = false;
    if (CanOpenFile(m_FileName)) {
        if (const std::optional<MpegStreamInfo> info = AnalyzeMpegFile(m_FileName)) {
            SetFields(*info);
            result = true;
        }
    }
    Q_EMIT ReadComplete(result);
    return result;
}

bool clsMP3time::refresh(QIODevice& device)
{
    ResetFields();
    const bool result = device.isOpen() && device.isReadable();
    if (result)
        ReadHeader(device);
    Q_EMIT ReadComplete(result);
    return result;
}

void clsMP3time::ReadHeader(QIODevice& device)
{
    SetFields(AnalyzeMpegStream(device));
}

void clsMP3time::SetFields(const MpegStreamInfo& info)
{
    // Needed for direct callers, who may reuse an object that still holds another file's values.
    ResetFields();
    m_FileSize = info.fileSize;
    // Without a frame only the file size is kept. Going on would give the zero codes texts such as
    // "MPEG-2.5" and "Stereo".
    if (!info.found)
        return;
    const MpegHeader& h = info.first;
    // Capped before the cast, so a longer time becomes 2147483647 and does not wrap.
    m_seconds = int(std::min<qint64>(info.seconds(), std::numeric_limits<int>::max()));
    m_FrameSize = h.frameLength;
    m_Frames = info.frames;
    m_BitRate = h.bitRate;
    m_VariableBitRate = info.variableBitRate;
    m_AverageBitRate = int(std::min<qint64>(info.averageBitRate(), std::numeric_limits<int>::max()));
    m_Frequency = h.sampleRate;
    m_Version = h.version;
    m_Layer = h.layer;
    m_CRCProtected = h.crcProtected;
    m_Padding = h.padding;
    m_PrivateBit = h.privateBit;
    m_ChannelMode = h.channelMode;
    m_ChannelModeExtention = h.modeExtension;
    m_Copyright = h.copyright;
    m_Original = h.original;
    m_Emphasis = h.emphasis;

    static const QString kVersionTexts[4] = {u"MPEG-2.5"_s, QString(), u"MPEG-2.0"_s, u"MPEG-1.0"_s};
    static const QString kLayerTexts[4] = {QString(), u"Layer III"_s, u"Layer II"_s, u"Layer I"_s};
    static const QString kChannelModeTexts[4] = {u"Stereo"_s, u"Joint Stereo (Stereo)"_s,
                                                 u"Dual Channel (Stereo)"_s, u"Single Channel (Mono)"_s};
    static const QString kEmphasisTexts[4] = {u"None"_s, u"50/15 ms"_s, u"reserved"_s, u"CIT J.17"_s};
    // The mask keeps the index within the four texts whatever the field holds; version code 3
    // gives "MPEG-1.0" and layer code 1 "Layer III".
    m_VersionText = kVersionTexts[m_Version & 3];
    m_LayerText = kLayerTexts[m_Layer & 3];
    m_ChannelModeText = kChannelModeTexts[m_ChannelMode & 3];
    m_EmphasisText = kEmphasisTexts[m_Emphasis & 3];
}
