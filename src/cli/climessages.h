#pragma once

#include "core/seams.h"
#include "search/searchdriver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

/**
 * Writes path to stream as the file system's exact bytes (names that are not
 * UTF-8 included), so that a script can use what it reads.
 */
void PutPath(QTextStream& stream, const QString& path);

/**
 * PutPath followed by end for one path after another, as they come: the
 * lines go out in blocks of up to 64 KiB, and a block waits no longer than
 * 50 ms once a later line or Pump finds it that old (a user watching sees
 * the matches as they are found; a pipe gets few, large writes). The rest
 * goes out with Flush or the writer's end.
 */
class PathLineWriter {
public:
    PathLineWriter(QTextStream& stream, char end);
    ~PathLineWriter() { Flush(); }
    PathLineWriter(const PathLineWriter&) = delete;
    PathLineWriter& operator=(const PathLineWriter&) = delete;

    void Put(const QString& path);
    /** Text already in bytes (a block of lines) through the same blocks. */
    void PutBytes(QByteArrayView bytes);
    /** Writes the block when it has waited 50 ms (cheap to call often). */
    void Pump();
    void Flush();

private:
    void sendWhenDue(); // a full block now, else one that has waited long enough

    QTextStream& m_stream;
    char m_end;
    QByteArray m_block;
    QElapsedTimer m_waiting; // since the block's first line
};

/**
 * The program's message boxes for the command line: one line each on stderr,
 * "songhound-cli: title: text", where text is the box's first paragraph with
 * its line breaks as blanks. Questions are answered No.
 */
class StderrMessages final : public IMessages {
public:
    explicit StderrMessages(QTextStream& err) : m_err(err) {}
    MsgAnswer ShowMessage(const QString& title, const QString& text, MsgIcon icon,
                          MsgButtons buttons, QObject* parent = nullptr) override;
    /** How many messages were shown. */
    int shown = 0;

private:
    QTextStream& m_err;
};

/**
 * Tells, one line each, of every folder in folders that exists but cannot be
 * read ("songhound-cli COMMAND: cannot read folder 'F': reason"); a walk
 * would pass over it without a word. Returns how many there were.
 */
int ReportUnreadableFolders(const char* command, const QStringList& folders, QTextStream& err);
