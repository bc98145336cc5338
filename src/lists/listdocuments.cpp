/*
 * Turns the sorted-out entries of a list run into a finished text or HTML document, and holds the
 * checks and wording that go with it. Both writers push their lines through one buffer, which goes
 * to the device about a megabyte at a time; progress and cancelling are looked at only at those
 * moments. A failed write or a stop is remembered rather than returned at once, so the answer
 * comes from the final finish call.
 */
#include "lists/listdocuments.h"

#include "core/cancelflag.h"
#include "core/utilities.h"
#include "lists/listprogress.h"
#include "lists/listwalkers.h"

#include "buildinfo.h"

#include <QIODevice>


using namespace Qt::StringLiterals;

namespace {

/** Collects the document in pieces of about a megabyte and hands each to the device. */
class ChunkWriter {
public:
    ChunkWriter(QIODevice& out, const CancelFlag& cancel, ListProgress& progress)
        : m_out(out), m_cancel(cancel), m_progress(progress)
    {
        // The buffer is emptied only after it has passed kChunk, so the extra 4096 bytes let an
        // ordinary last line run over without a new allocation.
        m_chunk.reserve(kChunk + 4096);
    }

    void line(const QString& text)
    {
        append(text);
        // Added after append, which may just have flushed: a line's CR LF can then open the next
        // chunk.
        m_chunk += "\r\n";
    }

    /** Appends text as UTF-8; plain ASCII (every HTML link line) is copied directly. */
    void append(const QString& text)
    {
        const qsizetype n = text.size();
        const qsizetype at = m_chunk.size();
        m_chunk.resize(at + n);
        const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
        char* to = m_chunk.data() + at;
        // Gathers the bits of all characters, so one test after the loop tells whether any of them
        // lay outside ASCII.
        char16_t any = 0;
        for (qsizetype i = 0; i < n; ++i) {
            any |= from[i];
            to[i] = char(from[i]);
        }
        // The bytes copied above are wrong for such text, so they are cut off and the whole text
        // is converted: "é" (0xE9) becomes the two bytes C3 A9.
        if (any >= 0x80) {
            m_chunk.resize(at);
            m_chunk += text.toUtf8();
        }
        if (m_chunk.size() >= kChunk)
            flush();
    }

    bool finish()
    {
        // Sends the last, partly filled chunk; without this call a short document would never
        // reach the device.
        flush();
        return m_ok;
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;

    /** Hands the chunk to the device, then tells the progress: a stop ends the writing. */
    void flush()
    {
        // A short write counts as a failure. Once m_ok is false it stays so, and later chunks are
        // dropped unwritten while the callers run on to their end.
        if (m_ok && !m_chunk.isEmpty())
            m_ok = m_out.write(m_chunk) == m_chunk.size();
        // Keeps the allocated memory for the next chunk, which clear() would give up.
        m_chunk.resize(0);
        m_progress.Pump();
        // Looked at after Pump, so a stop that arrives during it counts at once; even after the
        // last chunk it makes finish return false.
        if (m_cancel.IsCancelled())
            m_ok = false;
    }

    QIODevice& m_out;
    const CancelFlag& m_cancel;
    ListProgress& m_progress;
    QByteArray m_chunk;
    bool m_ok = true;
};

} // namespace

QString ListFoldersText(const QString& folderList, bool wholeComputer)
{
    if (wholeComputer)
        return u"a search through all drives of your computer."_s;
    return ReplaceText(folderList, u"*"_s, u" and "_s);
}

bool WriteTextList(QIODevice& out, qint64 count, const QString& foldersText,
                   const QStringList& entries, const CancelFlag& cancel, ListProgress& progress)
{
    ChunkWriter w(out, cancel, progress);
    w.line(u"Songhound - List Maker"_s);
    w.line(u"Contact "_s + QString::fromUtf8(BuildInfo::kSupportEmail) + u" or go to "_s
           + QString::fromUtf8(BuildInfo::kHomePage));
    w.line(QString());
    w.line(u"There were "_s + QString::number(count) + u" songs found in... "_s);
    w.line(foldersText);
    w.line(QString(65, u'-'));
    w.line(QString());
    for (const QString& entry : entries)
        w.append(entry);
    w.line(QString());
    return w.finish();
}

bool WriteHtmlList(QIODevice& out, qint64 count, const QString& foldersText,
                   const QStringList& entries, const HtmlListFolders& folders,
                   const CancelFlag& cancel, ListProgress& progress)
{
    const QString homePage = QString::fromUtf8(BuildInfo::kHomePage);
    ChunkWriter w(out, cancel, progress);
    w.line(u"<html><body>"_s);
    w.line(u"<b><H2 align='center'>Songhound</H2><H3 align='center'>Wexmoor Software - <a href='"_s
           + homePage + u"'>"_s + homePage + u"</a></H3></b></center>"_s);
    // The folder names are free text and may hold "&" or "<", hence the escaping; the count is
    // digits only.
    w.line(u"<b><p align='center'>There were "_s + QString::number(count) + u" songs found in "_s
           + HtmlListText(foldersText) + u"</b></p></center>"_s);
    w.line(u"<p align='center'>"_s + QString(54, u'*') + u"</p></center>"_s);
    w.line(u"<align='left'>"_s);
    for (const QString& entry : entries)
        w.append(ExtractSongName(entry, folders));
    w.line(u"</body></html>"_s);
    return w.finish();
}


// The checks run in order and the first that fails gives the reason. An empty name passes here, so
// CheckListName turns it away beforehand.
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
    // Windows reserves device names whatever extension follows, so only the part before the first
    // dot is compared: "con.old" gives "CON" and is refused.
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    // The size test limits this to one digit: "COM1" is refused, "COM10" and "COMB" pass.
    if (reserved.contains(base)
        || ((base.startsWith(u"COM"_s) || base.startsWith(u"LPT"_s)) && base.size() == 4
            && base.at(3).isDigit()))
        return u"This name is reserved by Windows."_s;
#endif
    // Most file systems take at most 255 bytes per name.
    if ((name + extension).toUtf8().size() > 255)
        return u"The list name is too long."_s;
    // Reached only when the name with its extension fits in 255 UTF-8 bytes: beside ".html" that
    // leaves 250 ASCII letters, or 125 letters of two bytes each.
    return {};
}
