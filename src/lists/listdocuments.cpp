#include "lists/listdocuments.h"

#include "core/utilities.h"
#include "lists/listprogress.h"
#include "lists/listwalkers.h"

#include "buildinfo.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

void appendLine(QByteArray& out, const QString& line)
{
    out += line.toUtf8();
    out += "\r\n";
}

qsizetype totalSize(const QStringList& entries)
{
    qsizetype size = 0;
    for (const QString& entry : entries)
        size += entry.size();
    return size;
}

void appendEntries(QByteArray& out, const QStringList& entries)
{
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (const QString& entry : entries) {
        const qsizetype at = out.size();
        out.resize(at + utf8.requiredSpace(entry.size()));
        char* end = utf8.appendToBuffer(out.data() + at, entry);
        out.resize(end - out.constData());
    }
}

} // namespace

QString ListFoldersText(const QString& folderList, bool wholeComputer)
{
    if (wholeComputer)
        return u"a search through all drives of your computer."_s;
    return ReplaceText(folderList, u"*"_s, u" and "_s);
}

QByteArray TextListDocument(qint64 count, const QString& foldersText, const QStringList& entries)
{
    QByteArray out;
    out.reserve(totalSize(entries) + foldersText.size() + 512);
    appendLine(out, u"Songhound - List Maker"_s);
    appendLine(out, u"Contact "_s + QString::fromUtf8(BuildInfo::kSupportEmail) + u" or go to "_s
                        + QString::fromUtf8(BuildInfo::kHomePage));
    appendLine(out, QString());
    appendLine(out, u"There were "_s + QString::number(count) + u" songs found in... "_s);
    appendLine(out, foldersText);
    appendLine(out, QString(65, u'-'));
    appendLine(out, QString());
    appendEntries(out, entries);
    appendLine(out, QString());
    return out;
}

QByteArray HtmlListDocument(qint64 count, const QString& foldersText, const QStringList& entries)
{
    const QString homePage = QString::fromUtf8(BuildInfo::kHomePage);
    QByteArray out;
    out.reserve(totalSize(entries) + foldersText.size() + 1024);
    appendLine(out, u"<html><body>"_s);
    appendLine(out, u"<b><H2 align='center'>Songhound</H2><H3 align='center'>Wexmoor Software - <a href='"_s
                        + homePage + u"'>"_s + homePage + u"</a></H3></b></center>"_s);
    appendLine(out, u"<b><p align='center'>There were "_s + QString::number(count)
                        + u" songs found in "_s + HtmlListText(foldersText)
                        + u"</b></p></center>"_s);
    appendLine(out, u"<p align='center'>"_s + QString(54, u'*') + u"</p></center>"_s);
    appendLine(out, u"<align='left'>"_s);
    appendEntries(out, entries);
    appendLine(out, u"</body></html>"_s);
    return out;
}

bool ExtractSongNames(QStringList& entries, const bool& cancelFlag, ListProgress& progress)
{
    for (QString& entry : entries) {
        const qsizetype star = ListSortKeyEnd(entry);
        if (star >= 0)
            entry.remove(0, star + 1);
        progress.Pump();
        if (cancelFlag)
            return false;
    }
    return true;
}

QString ListNameProblem(const QString& name, const QString& extension)
{
    if (name.contains(u'/') || name.contains(u'\\'))
        return u"A list name cannot contain / or \\."_s;
    if (name == u"."_s || name == u".."_s)
        return u"A list name cannot be . or .."_s;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return u"A list name cannot contain control characters."_s;
    }
#ifdef Q_OS_WIN
    for (const QChar c : u":*?\"<>|"_s) {
        if (name.contains(c))
            return u"A list name cannot contain any of \\ / : * ? \" < > |"_s;
    }
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return u"A list name cannot end with a dot or a space."_s;
    static const QStringList reserved = {u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s};
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    if (reserved.contains(base)
        || ((base.startsWith(u"COM"_s) || base.startsWith(u"LPT"_s)) && base.size() == 4
            && base.at(3).isDigit()))
        return u"This name is reserved by Windows."_s;
#endif
    // Most file systems take at most 255 bytes per name.
    if ((name + extension).toUtf8().size() > 255)
        return u"The list name is too long."_s;
    return {};
}
