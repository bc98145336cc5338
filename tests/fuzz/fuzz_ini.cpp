// The INI reader and writer over any file and any section, key and value:
// reading never crashes; a write keeps every other line byte for byte (only the key's
// line changes after its '=', or the key, or its section and the key, are
// added), a second write of the same value changes nothing, and the value
// reads back as written. Names the format cannot hold are refused, and the
// file is left alone.
//
// Input: section NUL key NUL value NUL file contents.

#include "core/inifile.h"
#include "core/savefile.h"
#include "fuzzinput.h"

#include <QFile>
#include <QStringDecoder>

namespace {

struct Line {
    QByteArray body;
    QByteArray end;
};

/** Lines with their ends, split the plain way (independent of the program's own splitter). */
QList<Line> lines(const QByteArray& data)
{
    QList<Line> out;
    Line cur;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
            cur.end = "\r\n";
            ++i;
        } else if (c == '\r' || c == '\n') {
            cur.end = QByteArray(1, c);
        } else {
            cur.body += c;
            continue;
        }
        out.append(cur);
        cur = Line();
    }
    if (!cur.body.isEmpty())
        out.append(cur);
    return out;
}

/** True when old and new differ only as one write of key=value may make them differ. */
bool onlyTheKeyChanged(const QList<Line>& o, const QList<Line>& n, const QByteArray& section,
                       const QByteArray& key, const QByteArray& value)
{
    // An old last line without a line end may gain one; nothing else may change.
    auto same = [&](qsizetype i, qsizetype j) {
        return o[i].body == n[j].body
               && (o[i].end == n[j].end || (i == o.size() - 1 && o[i].end.isEmpty()));
    };
    qsizetype prefix = 0;
    while (prefix < o.size() && prefix < n.size() && same(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < o.size() - prefix && suffix < n.size() - prefix
           && same(o.size() - 1 - suffix, n.size() - 1 - suffix))
        ++suffix;
    const qsizetype removed = o.size() - prefix - suffix;
    const qsizetype added = n.size() - prefix - suffix;
    const QByteArray keyLine = key + '=' + value;
    if (removed == 0 && added == 0)
        return true; // the value was there already
    if (removed == 1 && added == 1) {
        const QByteArray& was = o[prefix].body;
        const qsizetype eq = was.indexOf('=');
        return eq >= 0 && n[prefix].body == was.left(eq + 1) + value
               && (n[prefix].end == o[prefix].end || o[prefix].end.isEmpty());
    }
    if (removed == 0 && added == 1)
        return n[prefix].body == keyLine && !n[prefix].end.isEmpty();
    if (removed == 0 && added == 2)
        return n[prefix].body == '[' + section + ']' && n[prefix + 1].body == keyLine;
    return false;
}

/** Section and key names the format can hold (the writer refuses the others). */
bool namesFit(const QString& section, const QString& key)
{
    for (const QString& name : {section, key}) {
        if (name.contains(u'\r') || name.contains(u'\n'))
            return false;
    }
    const QString k = key.trimmed();
    return !section.contains(u']') && !key.contains(u'=') && !k.startsWith(u';') && !k.startsWith(u'#')
           && !k.startsWith(u'[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> f = SplitFuzzInput(data, size, 4);
    const QString section = QString::fromUtf8(f[0]);
    const QString key = QString::fromUtf8(f[1]);
    QString value = QString::fromUtf8(f[2]);
    const QByteArray before = f[3];

    const QString file = FuzzScratchFolder() + QStringLiteral("/Settings.ini");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(before) != before.size())
            __builtin_trap();
    }
    ReadIniValue(file, section, key, value);

    const QString given = value;
    const bool fits = namesFit(section, key);
    if (WriteIniValue(file, section, key, value) != fits)
        __builtin_trap();
    // Line breaks became spaces in the caller's own text, one for one.
    if (value.size() != given.size() || value.contains(u'\r') || value.contains(u'\n'))
        __builtin_trap();
    const QByteArray after = ReadWholeFile(file);
    if (!fits) {
        if (after != before)
            __builtin_trap();
        return 0;
    }
    // A byte-order mark stays at the start, before the first line (a file of
    // only a mark has no line: the new section follows the mark directly).
    const QByteArray bom("\xEF\xBB\xBF");
    const qsizetype mark = before.startsWith(bom) ? bom.size() : 0;
    if (mark && !after.startsWith(bom))
        __builtin_trap();
    if (!onlyTheKeyChanged(lines(before.mid(mark)), lines(after.mid(mark)), section.toUtf8(),
                           key.toUtf8(), value.toUtf8()))
        __builtin_trap();

    // Writing the same again changes nothing.
    if (!WriteIniValue(file, section, key, value) || ReadWholeFile(file) != after)
        __builtin_trap();

    // And the value reads back whole, without surrounding blanks (a U+FEFF
    // at its start is part of it).
    const QString back = ReadIniValue(file, section, key);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString expected = utf8.decode(value.toUtf8().trimmed());
    if (back != expected)
        __builtin_trap();
    return 0;
}
