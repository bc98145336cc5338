#pragma once

#include "core/seams.h"
#include "search/searchdriver.h"

#include <QStringList>
#include <QTextStream>

/**
 * Writes path to stream as the file system's exact bytes (names that are not
 * UTF-8 included), so that a script can use what it reads.
 */
void PutPath(QTextStream& stream, const QString& path);

/** PutPath for each of paths, each followed by end (a line end or a NUL), in one write. */
void PutPathLines(QTextStream& stream, const QStringList& paths, char end = '\n');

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

/**
 * A walk's observer (Base: SearchObserver or ListProgress) that tells of each
 * missing folder as the walk meets it, with the Folder/Drive Error message.
 */
template <class Base>
class MissingFolderReporter final : public Base {
public:
    explicit MissingFolderReporter(IMessages& messages) : m_messages(messages) {}
    void FolderMissing(const QString& folder) override { ShowFolderDriveError(m_messages, folder); }

private:
    IMessages& m_messages;
};
