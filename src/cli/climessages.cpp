#include "cli/climessages.h"

#include "core/pathbytes.h"
#include "core/utilities.h"
#include "search/folderwalker.h"

void PutPath(QTextStream& stream, const QString& path)
{
    QIODevice* device = stream.device();
    if (!device) {
        stream << ShownPath(path);
        return;
    }
    stream.flush();
    device->write(PathToBytes(path));
}

void PutPathLines(QTextStream& stream, const QStringList& paths, char end)
{
    QIODevice* device = stream.device();
    if (!device) {
        for (const QString& path : paths)
            stream << ShownPath(path) << end;
        return;
    }
    QByteArray lines;
    qsizetype size = 0;
    for (const QString& path : paths)
        size += path.size() * 3 + 1; // UTF-8 takes at most three bytes per UTF-16 unit
    lines.reserve(size);
    for (const QString& path : paths) {
        lines += PathToBytes(path);
        lines += end;
    }
    stream.flush();
    device->write(lines);
}

using namespace Qt::StringLiterals;

MsgAnswer StderrMessages::ShowMessage(const QString& title, const QString& text, MsgIcon,
                                      MsgButtons buttons, QObject*)
{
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
        err << "songhound-cli " << command << ": cannot read folder '" << given << "': " << reason
            << '\n';
        ++unreadable;
    }
    err.flush();
    return unreadable;
}
