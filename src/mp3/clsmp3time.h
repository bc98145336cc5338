#pragma once

#include <QObject>
#include <QString>

class QIODevice;
struct MpegStreamInfo;

/**
 * MPEG audio frame analysis of one file: the first real frame's header, its
 * fields with their texts, and the playing time. Each use makes a fresh
 * instance, sets FileName, calls refresh() and reads the properties.
 *
 * The playing time is worked out soundly (see AnalyzeMpegStream): ID3v2 tags
 * are skipped, frame headers are checked against the next frame, and the
 * frame count of a Xing/Info or VBRI header, a walk over the frames of a
 * variable-bit-rate file, or the audio bytes at the bit rate give the time.
 * FrameSize, BitRate, Frequency and the flags describe the first audio frame
 * (the one after a Xing/Info/VBRI frame); Frames is the number of audio frames.
 */
class clsMP3time : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(qint64 FileSize READ FileSize)
    Q_PROPERTY(int seconds READ seconds)
    Q_PROPERTY(double Time READ Time)
    Q_PROPERTY(int FrameSize READ FrameSize)
    Q_PROPERTY(qint64 Frames READ Frames)
    Q_PROPERTY(int BitRate READ BitRate)
    Q_PROPERTY(int Frequency READ Frequency)
    Q_PROPERTY(quint8 Version READ Version)
    Q_PROPERTY(QString VersionText READ VersionText)
    Q_PROPERTY(quint8 Layer READ Layer)
    Q_PROPERTY(QString LayerText READ LayerText)
    Q_PROPERTY(bool Padding READ Padding)
    Q_PROPERTY(bool PrivateBit READ PrivateBit)
    Q_PROPERTY(quint8 ChannelMode READ ChannelMode)
    Q_PROPERTY(QString ChannelModeText READ ChannelModeText)
    Q_PROPERTY(quint8 ChannelModeExtention READ ChannelModeExtention)
    Q_PROPERTY(bool Copyright READ Copyright)
    Q_PROPERTY(bool CRCProtected READ CRCProtected)
    Q_PROPERTY(bool Original READ Original)
    Q_PROPERTY(quint8 Emphasis READ Emphasis)
    Q_PROPERTY(QString EmphasisText READ EmphasisText)

public:
    explicit clsMP3time(QObject* parent = nullptr);

    QString FileName() const { return m_FileName; }
    /** Clears every field, then stores path; reads nothing. */
    void setFileName(const QString& path);

    /** Length of the whole file in bytes (tags included); 0 when it cannot be opened. */
    qint64 FileSize() const { return m_FileSize; }
    /** Playing time in whole seconds (rounded to the nearest); 0 without an acceptable frame. */
    int seconds() const { return m_seconds; }
    /** True when an acceptable frame was found (a song shorter than half a second has seconds() 0). */
    bool FrameFound() const { return m_FrameSize != 0; }
    /** The playing time as a fraction of a day (seconds / 86400); show it with HhMmSsText(seconds()). */
    double Time() const { return ConvertSeconds(m_seconds); }
    /** seconds as a fraction of a day. */
    static double ConvertSeconds(int seconds) { return seconds / 86400.0; }

    /** Length in bytes of the first audio frame, padding included. */
    int FrameSize() const { return m_FrameSize; }
    /** Number of audio frames. */
    qint64 Frames() const { return m_Frames; }
    /** Bit rate of the first audio frame in bit/s (table value * 1000). */
    int BitRate() const { return m_BitRate; }
    /** True for a variable-bit-rate file (a Xing or VBRI header, or frames of different rates). */
    bool VariableBitRate() const { return m_VariableBitRate; }
    /** The audio's average bit rate in bit/s (what the Encoding line shows for a variable-bit-rate file). */
    int AverageBitRate() const { return m_AverageBitRate; }
    /** Sampling rate in Hz. */
    int Frequency() const { return m_Frequency; }
    /** 2-bit version code: 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1 (1, reserved, is never accepted). */
    quint8 Version() const { return m_Version; }
    /** "MPEG-2.5", "", "MPEG-2.0", "MPEG-1.0" for the codes 0 to 3. */
    QString VersionText() const { return m_VersionText; }
    /** 2-bit layer code: 1 Layer III, 2 Layer II, 3 Layer I. */
    quint8 Layer() const { return m_Layer; }
    /** "Layer III", "Layer II", "Layer I"; "" without a frame. */
    QString LayerText() const { return m_LayerText; }
    bool Padding() const { return m_Padding; }
    bool PrivateBit() const { return m_PrivateBit; }
    /** 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel. */
    quint8 ChannelMode() const { return m_ChannelMode; }
    /** "Stereo", "Joint Stereo (Stereo)", "Dual Channel (Stereo)", "Single Channel (Mono)". */
    QString ChannelModeText() const { return m_ChannelModeText; }
    /** 2-bit mode extension (meaningful in joint stereo). */
    quint8 ChannelModeExtention() const { return m_ChannelModeExtention; }
    bool Copyright() const { return m_Copyright; }
    /** The frames carry a CRC (the protection bit is 0). */
    bool CRCProtected() const { return m_CRCProtected; }
    bool Original() const { return m_Original; }
    /** 2-bit emphasis code. */
    quint8 Emphasis() const { return m_Emphasis; }
    /** "None", "50/15 ms", "reserved", "CIT J.17" for the codes 0 to 3. */
    QString EmphasisText() const { return m_EmphasisText; }

    /**
     * Clears every field and analyses the file named by FileName. True when
     * the file could be opened for reading (a plain file, not a folder),
     * whether or not a frame was found; false otherwise. Emits ReadComplete
     * with the same value.
     */
    bool refresh();
    /**
     * The same over a device already open for reading (a sequential one gives
     * no frame); FileName is not used.
     */
    bool refresh(QIODevice& device);
    /** Takes the fields from an analysis already made (what refresh does after reading). */
    void SetFields(const MpegStreamInfo& info);

Q_SIGNALS:
    void ReadComplete(bool success);

private:
    void ResetFields();
    bool CanOpenFile(const QString& path) const;
    void ReadHeader(QIODevice& device);

    QString m_FileName;
    qint64 m_FileSize = 0;
    int m_seconds = 0;
    int m_FrameSize = 0;
    qint64 m_Frames = 0;
    int m_BitRate = 0;
    bool m_VariableBitRate = false;
    int m_AverageBitRate = 0;
    int m_Frequency = 0;
    quint8 m_Version = 0;
    QString m_VersionText;
    quint8 m_Layer = 0;
    QString m_LayerText;
    bool m_Padding = false;
    bool m_PrivateBit = false;
    quint8 m_ChannelMode = 0;
    QString m_ChannelModeText;
    quint8 m_ChannelModeExtention = 0;
    bool m_Copyright = false;
    bool m_CRCProtected = false;
    bool m_Original = false;
    quint8 m_Emphasis = 0;
    QString m_EmphasisText;
};
