/*
 * Carries paths and messages from the commands to the output streams. Paths leave as raw bytes,
 * either one by one or gathered in a block that goes around the text stream to its device;
 * messages and folder errors go out as readable text lines. Since both the stream and the block
 * hold text back, the order of flushing decides the order of the output.
 */
#include "cli/climessages.h"

#include <algorithm>

#include "core/pathbytes.h"
#include "core/utilities.h"
#include "search/folderwalker.h"

#include <QFileDevice>

void PutPath(QTextStream& stream, const QString& path)
{
    QIODevice* device = stream.device();
    if (!device) {
        stream << ShownPath(path);
        return;
    }
    // A name without escaped bytes (a lone surrogate stands for each) has its
    // UTF-8 text for bytes: it goes through the stream's buffer like the rest of the line.
    if (stream.encoding() == QStringConverter::Utf8
        && std::none_of(path.cbegin(), path.cend(), [](QChar c) { return c.isSurrogate(); })) {
        stream << path;
        return;
    }
    // What the stream still buffers was printed earlier, so it must reach the device before these
    // bytes, which bypass the buffer.
    stream.flush();
    device->write(PathToBytes(path));
}

namespace {
constexpr qsizetype kLineBlock = 64 * 1024;
constexpr qint64 kLongestWaitMs = 50;
} // namespace

// The destructor flushes, so the stream and its device must outlive the writer.
PathLineWriter::PathLineWriter(QTextStream& stream, char end) : m_stream(stream), m_end(end)
{
    m_block.reserve(kLineBlock + 4096);
}

void PathLineWriter::Put(const QString& path)
{
    if (!m_stream.device()) {
        m_stream << ShownPath(path) << m_end;
        return;
    }
    if (m_block.isEmpty())
        m_waiting.start();
    m_block += PathToBytes(path);
    m_block += m_end;
    sendWhenDue();
}

void PathLineWriter::PutBytes(QByteArrayView bytes)
{
    if (!m_stream.device()) {
        m_stream << QString::fromUtf8(bytes);
        return;
    }
    if (m_block.isEmpty())
        m_waiting.start();
    m_block += bytes;
    sendWhenDue();
}

void PathLineWriter::sendWhenDue()
{
    // The size is tested after a whole piece is appended, so a line is never split: 65,530 bytes
    // waiting plus a line of 20 make 65,550, past the limit of 65,536, and go out together.
    if (m_block.size() >= kLineBlock)
        Flush();
    else
        Pump();
}

void PathLineWriter::Pump()
{
    if (!m_block.isEmpty() && m_waiting.elapsed() >= kLongestWaitMs)
        Flush();
}

void PathLineWriter::Flush()
{
    // Without a device, Put and PutBytes write to the stream and leave the block empty, so past
    // this check there is a device to write to.
    if (m_block.isEmpty())
        return;
    // Text put into the stream while lines wait in the block comes out ahead of them; call Flush
    // before printing such text if the order matters.
    m_stream.flush();
    QIODevice* device = m_stream.device();
    device->write(m_block);
    m_block.clear();
    if (auto* file = qobject_cast<QFileDevice*>(device)) // out of the buffers, to the reader
        file->flush();
}

using namespace Qt::StringLiterals;

MsgAnswer StderrMessages::ShowMessage(const QString& title, const QString& text, MsgIcon,
                                      MsgButtons buttons, QObject*)
{
    // "Not saved.\r\nDisk full.\r\n\r\nTry again." becomes "Not saved. Disk full."
    QStringList lines = text.section(u"\r\n\r\n"_s, 0, 0).split(u"\r\n"_s);
    for (QString& line : lines)
        line = line.trimmed();
    m_err << "songhound-cli: " << title << ": " << ShownPath(lines.join(u' ')) << '\n';
    m_err.flush();
    ++shown;
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

int ReportUnreadableFolders(const char* command, const QStringList& folders, QTextStream& err)
{
    int unreadable = 0;
    for (const QString& given : folders) {
        QString folder = given;
        if (!FolderExists(folder))
            continue; // reported as missing by the walk's own message
        const QString reason = FolderReadError(folder);
        if (reason.isEmpty())
            continue;
        // The message quotes the folder as it was given; the checks work on a copy.
        err << "songhound-cli " << command << ": cannot read folder '" << given << "': " << reason
            << '\n';
        ++unreadable;
    }
    err.flush();
    return unreadable;
}
