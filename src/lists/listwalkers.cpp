#include "lists/listwalkers.h"

#include "core/appstate.h"
#include "lists/listprogress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

/** Cheap test on the raw bytes: "mp3" in any case is ASCII, so byte and character tests agree. */
bool rawNameEndsInMp3(const DirEntry& entry)
{
    if (entry.length < 5)
        return false; // a name of more than four characters has at least five bytes
    const char* tail = entry.name + entry.length - 3;
    return (tail[0] | 0x20) == 'm' && (tail[1] | 0x20) == 'p' && tail[2] == '3';
}

/** Position where the last four characters of name begin (a surrogate pair is one character). */
qsizetype cutBeforeLastFour(const QString& name)
{
    qsizetype cut = name.size();
    for (int n = 0; n < 4 && cut > 0; ++n) {
        --cut;
        if (cut > 0 && name.at(cut).isLowSurrogate() && name.at(cut - 1).isHighSurrogate())
            --cut;
    }
    return cut;
}

/** Every byte but letters, digits, "-._~", "/" and ":" percent-encoded. */
QByteArray percentEncodedPath(const QByteArray& utf8)
{
    return utf8.toPercentEncoding("/:");
}

/** Collects the songs of one walk as text or HTML entries. */
class ListVisitor final : public WalkVisitor {
public:
    ListVisitor(AppState& state, ListProgress& progress, bool html)
        : m_state(state), m_progress(progress), m_html(html)
    {
    }

    void Entry(const QString& folder, const DirEntry& entry) override
    {
        if (!rawNameEndsInMp3(entry))
            return;
        const QString name = QString::fromUtf8(entry.name, qsizetype(entry.length));
        const qsizetype cut = cutBeforeLastFour(name);
        if (cut <= 0)
            return;
        ++m_state.ResultCount;
        if (!m_html) {
            QString line;
            line.reserve(cut + 2);
            line.append(QStringView(name).left(cut));
            line.append(u"\r\n");
            m_state.ListEntries.append(std::move(line));
            return;
        }
        if (folder != m_urlFolder || m_urlPrefix.isEmpty()) {
            m_urlFolder = folder;
            m_urlPrefix = folderUrlPrefix(folder);
        }
        const QByteArray nameUrl =
            percentEncodedPath(QByteArray::fromRawData(entry.name, qsizetype(entry.length)));
        const QString text = HtmlListText(name.left(cut));
        QString line;
        line.reserve(name.size() + m_urlPrefix.size() + nameUrl.size() + text.size() + 30);
        line.append(name);
        line.append(u'*');
        line.append(u"<a href=\"");
        line.append(QLatin1StringView(m_urlPrefix));
        line.append(QLatin1StringView(nameUrl));
        line.append(u"\">");
        line.append(text);
        line.append(u"</a><br>\r\n");
        m_state.ListEntries.append(std::move(line));
    }

    void Pump() override { m_progress.Pump(); }
    bool Cancelled() override { return m_state.CancelFlag; }

private:
    /** "file:///abs/folder/" for the songs of folder (the empty text is the root). */
    static QByteArray folderUrlPrefix(const QString& folder)
    {
        QByteArray url = ListFileUrl(folder.isEmpty() ? u"/"_s : folder);
        if (!url.endsWith('/'))
            url += '/';
        return url;
    }

    AppState& m_state;
    ListProgress& m_progress;
    const bool m_html;
    QString m_urlFolder;
    QByteArray m_urlPrefix;
};

} // namespace

bool WalkTextList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress)
{
    ListVisitor visitor(state, progress, false);
    return WalkFolder(folder, options, visitor);
}

bool WalkHtmlList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress)
{
    ListVisitor visitor(state, progress, true);
    return WalkFolder(folder, options, visitor);
}

QString ListSongTitle(const QString& name)
{
    if (!name.endsWith(u"mp3"_s, Qt::CaseInsensitive))
        return {};
    const qsizetype cut = cutBeforeLastFour(name);
    return cut > 0 ? name.left(cut) : QString();
}

QString HtmlListText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'&': out += u"&amp;"; continue;
        case u'<': out += u"&lt;"; continue;
        case u'>': out += u"&gt;"; continue;
        case u'"': out += u"&quot;"; continue;
        case u'\'': out += u"&#39;"; continue;
        case u'*': out += u"&#42;"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7f) {
            out += QChar(c);
            continue;
        }
        char32_t point = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            point = QChar::surrogateToUcs4(c, text.at(++i).unicode());
        out += u"&#"_s + QString::number(point) + u';';
    }
    return out;
}

QByteArray ListFileUrl(const QString& path)
{
    const QString absolute = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QByteArray encoded = percentEncodedPath(QFile::encodeName(absolute));
    // "/music" gives file:///music; "C:/Music" gives file:///C:/Music.
    return encoded.startsWith('/') ? "file://" + encoded : "file:///" + encoded;
}
