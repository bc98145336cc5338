#include "core/inifile.h"

#include "core/savefile.h"

#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

#include <utility>

namespace {

struct Line {
    QByteArray body; // without its line end
    QByteArray end;  // "\r\n", "\n", "\r" or empty for a last line without one
};

QList<Line> splitLines(const QByteArray& data)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n')
            continue;
        Line line{data.mid(start, i - start), {}};
        if (c == '\r' && i + 1 < n && data.at(i + 1) == '\n') {
            line.end = "\r\n";
            ++i;
        } else {
            line.end = QByteArray(1, c);
        }
        lines.append(line);
        start = i + 1;
    }
    if (start < n)
        lines.append(Line{data.mid(start), {}});
    return lines;
}

/**
 * The text of bytes of a line, a U+FEFF at its start kept (QString::fromUtf8
 * drops it): a name or value written with one reads back with it.
 */
QString textOf(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

/** Names match trimmed alike on both sides (blanks as QString::trimmed sees them), in any case. */
bool sameName(const QByteArray& raw, const QString& name)
{
    return textOf(raw).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

/** The section name of a "[name]" line, or false when the line is none. */
bool sectionName(const QByteArray& body, QByteArray* name)
{
    const QByteArray t = body.trimmed();
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1);
    return true;
}

/** Position of '=' in a key line, or -1 for comments and lines without one. */
qsizetype keySeparator(const QByteArray& body)
{
    const QByteArray t = body.trimmed();
    if (t.startsWith(';') || t.startsWith('#'))
        return -1;
    return body.indexOf('=');
}

struct Found {
    qsizetype section = -1;     // index of the section's header line
    qsizetype sectionEnd = -1;  // index of the first line after the section
    qsizetype key = -1;         // index of the key's line
};

Found find(const QList<Line>& lines, const QString& section, const QString& key)
{
    Found f;
    QByteArray name;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!sectionName(lines[i].body, &name))
            continue;
        if (f.section >= 0) {
            f.sectionEnd = i;
            break;
        }
        if (sameName(name, section))
            f.section = i;
    }
    if (f.section < 0)
        return f;
    if (f.sectionEnd < 0)
        f.sectionEnd = lines.size();
    for (qsizetype i = f.section + 1; i < f.sectionEnd; ++i) {
        const qsizetype eq = keySeparator(lines[i].body);
        if (eq >= 0 && sameName(lines[i].body.left(eq), key)) {
            f.key = i;
            break;
        }
    }
    return f;
}

/**
 * True when section and key can stand in the file as they are and be found
 * again: each on one line, no ']' in the section, no '=' in the key, and a
 * key that does not read as a comment or a section.
 */
bool namesFit(const QString& section, const QString& key)
{
    const auto oneLine = [](const QString& s) { return !s.contains(u'\r') && !s.contains(u'\n'); };
    const QString k = key.trimmed();
    return oneLine(section) && oneLine(key) && !section.contains(u']') && !key.contains(u'=')
           && !k.startsWith(u';') && !k.startsWith(u'#') && !k.startsWith(u'[');
}

} // namespace

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& def)
{
    bool ok = false;
    const QByteArray data = ReadWholeFile(file, &ok);
    if (!ok)
        return def;
    const QList<Line> lines = splitLines(data.mid(Utf8BomLength(data)));
    const Found f = find(lines, section, key);
    if (f.key < 0)
        return def;
    const QByteArray& body = lines[f.key].body;
    return textOf(body.mid(body.indexOf('=') + 1).trimmed());
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   QString& value)
{
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return WriteIniValue(file, section, key, std::as_const(value));
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key,
                   const QString& value)
{
    if (!namesFit(section, key))
        return false; // it would break other lines or never read back
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray bytes = clean.toUtf8();

    QByteArray old;
    if (QFileInfo::exists(file)) {
        bool ok = false;
        old = ReadWholeFile(file, &ok);
        if (!ok)
            return false; // never replace a file we could not read
    }
    // A byte-order mark stays where it is; the first section follows it.
    const QByteArray bom = old.left(Utf8BomLength(old));
    QList<Line> lines = splitLines(old.mid(bom.size()));
    QByteArray eol = "\r\n";
    for (const Line& l : lines) {
        if (!l.end.isEmpty()) {
            eol = l.end;
            break;
        }
    }
    const Found f = find(lines, section, key);
    const QByteArray keyLine = key.toUtf8() + '=' + bytes;

    if (f.key >= 0) {
        QByteArray& body = lines[f.key].body;
        body = body.left(body.indexOf('=') + 1) + bytes;
    } else if (f.section >= 0) {
        // After the last line of the section that is not blank.
        qsizetype at = f.section + 1;
        for (qsizetype i = f.sectionEnd - 1; i > f.section; --i) {
            if (!lines[i].body.trimmed().isEmpty()) {
                at = i + 1;
                break;
            }
        }
        if (lines[at - 1].end.isEmpty())
            lines[at - 1].end = eol;
        // A lone CR before an empty LF-ended line would read as one CR LF,
        // and that blank line would be gone.
        const bool lfFollows = at < lines.size() && lines[at].body.isEmpty() && lines[at].end == "\n";
        lines.insert(at, Line{keyLine, eol == "\r" && lfFollows ? QByteArrayLiteral("\r\n") : eol});
    } else {
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = eol;
        lines.append(Line{'[' + section.toUtf8() + ']', eol});
        lines.append(Line{keyLine, eol});
    }

    QByteArray out = bom;
    out.reserve(old.size() + keyLine.size() + section.size() + 8);
    for (const Line& l : lines)
        out += l.body + l.end;
    return WriteFileAtomically(file, out);
}
