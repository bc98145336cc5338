/*
 * Gathers helpers for paths, list texts and sorting. The path tests lean on one another:
 * FolderExists trims through StripTrailingBackslash, and DriveExists asks FindDrive. The sorts
 * share one order: SortStrings rearranges its list by the indexes from SortedOrder, which compares
 * keys made by SortCollation, and both Key and Compare first drop digit group separators so that
 * they agree.
 */
#include "core/utilities.h"

#include "core/pathbytes.h"
#include "core/seams.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <vector>

QChar PathSeparator()
{
    return QDir::separator();
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A plain name is looked up directly. isSymLink is asked too because exists() is false for a
    // link whose target is gone, and such a link still occupies the name.
    if (!name.contains(u'*') && !name.contains(u'?'))
        return info.exists() || info.isSymLink();
    // The last part becomes a name filter on its folder, so "song*.mp3" is found as soon as one
    // entry fits. "." and ".." are left out, or "*" would match in an empty folder.
    QDir dir = info.dir();
    return !dir.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

bool IsPathSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

QString StripTrailingBackslash(const QString& text)
{
    // Spaces go first, so that a separator in front of them becomes the last character. Only one
    // separator is removed, and "/" alone gives an empty text.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    if (end > begin && IsPathSeparator(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool FolderExists(QString& path)
{
    path = StripTrailingBackslash(path);
    return IsFolder(path);
}

bool DriveExists(const QString& text, IDrives& drives)
{
    if (text.isEmpty())
        return true;
    return !FindDrive(text, drives.Drives()).isEmpty();
}

QString FindDrive(const QString& text, const QStringList& roots)
{
    if (text.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    const QString wanted = QDir::fromNativeSeparators(text);
    for (const QString& root : roots) {
        const QString r = QDir::fromNativeSeparators(root);
        QString bare = r;
        // The size test keeps the root "/" from shrinking to an empty text. Comparing with both
        // forms lets "/media/usb" and "/media/usb/" find the root however the list spells it.
        if (bare.size() > 1 && bare.endsWith(u'/'))
            bare.chop(1);
        if (wanted.compare(r, cs) == 0 || wanted.compare(bare, cs) == 0
            || wanted.compare(bare + u'/', cs) == 0)
            return root;
    }
    return QString();
}

QStringList SplitList(const QString& text, QChar separator)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Stops one short of the end, so a final separator stays in the last element: "a**" split at
    // "*" gives "a" and "*".
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text.at(i) == separator) {
            out.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    out.append(text.mid(start));
    return out;
}

QString ReplaceText(const QString& text, const QString& find, const QString& replacement)
{
    // An empty find matches everywhere, so the replacing would never finish.
    if (find.isEmpty())
        return text;
    QString copy = text;
    if (replacement.contains(find)) {
        // Looking again from the start would never end; one pass is the sane reading.
        copy.replace(find, replacement, Qt::CaseSensitive);
        return copy;
    }
    // Each replacement is followed by a new search; no match can start before
    // find.size() - 1 characters ahead of the last one, so the search resumes
    // there instead of at the first character (same result, linear time).
    qsizetype from = 0;
    // Text made by one replacement can take part in the next match: with two spaces replaced by
    // one, four spaces in a row shrink to a single space, where one pass would leave two.
    qsizetype p;
    while ((p = copy.indexOf(find, from, Qt::CaseSensitive)) >= 0) {
        copy.replace(p, find.size(), replacement);
        from = std::max<qsizetype>(0, p - find.size() + 1);
    }
    return copy;
}

SortCollation::SortCollation()
{
    // The "C" locale has no collation of its own (and ignores the case and
    // number rules); plain English order stands in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    m_collator = QCollator(locale);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    // The separator that numbers are shown with (GroupedNumberText).
    m_groupSeparator = QLocale().groupSeparator();
    if (m_groupSeparator.isEmpty())
        m_groupSeparator = QStringLiteral(",");
}

QString SortCollation::withoutDigitGroups(const QString& text) const
{
    // A separator between a digit and a group of exactly three digits joins
    // them into one number: "1,234 KB" is 1234.
    const qsizetype n = m_groupSeparator.size();
    qsizetype at = text.indexOf(m_groupSeparator);
    if (at < 0)
        return text;
    QString joined;
    qsizetype copied = 0;
    // With "," as the separator, both commas of "1,234,567 KB" pass the tests, and "1", "234" and
    // "567 KB" are joined to "1234567 KB". In "1,2345" a fourth digit follows, so the comma stays.
    for (; at >= 0; at = text.indexOf(m_groupSeparator, at + n)) {
        const qsizetype group = at + n;
        const bool digitBefore = at > 0 && text.at(at - 1).isDigit();
        bool threeDigits = group + 3 <= text.size();
        for (qsizetype i = group; threeDigits && i < group + 3; ++i)
            threeDigits = text.at(i).isDigit();
        if (!digitBefore || !threeDigits || (group + 3 < text.size() && text.at(group + 3).isDigit()))
            continue;
        joined.append(QStringView(text).mid(copied, at - copied));
        copied = group;
    }
    // A join needs a digit before the separator, so copied is above 0 once one has happened; 0
    // means the text is unchanged.
    if (copied == 0)
        return text;
    joined.append(QStringView(text).mid(copied));
    return joined;
}

int SortCollation::Compare(const QString& a, const QString& b) const
{
    return m_collator.compare(withoutDigitGroups(a), withoutDigitGroups(b));
}

// Drops the groups as Compare does; otherwise sorting by keys could differ from comparing the
// texts.
QCollatorSortKey SortCollation::Key(const QString& text) const
{
    return m_collator.sortKey(withoutDigitGroups(text));
}

SortCollation SortCollator()
{
    return SortCollation();
}

QList<qsizetype> SortedOrder(const QStringList& keys, bool Descending)
{
    const qsizetype n = keys.size();
    QList<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (n < 2)
        return order;
    const SortCollation collator = SortCollator();
    // Keys are prepared once per text, since the sort compares the same text repeatedly.
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(static_cast<size_t>(n));
    for (const QString& key : keys)
        sortKeys.push_back(collator.Key(key));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = sortKeys[static_cast<size_t>(a)].compare(sortKeys[static_cast<size_t>(b)]);
        // Equal keys give false in both directions, so the stable sort keeps their order in a
        // descending list too; reversing an ascending result would swap them.
        return Descending ? c > 0 : c < 0;
    });
    return order;
}

void SortStrings(QStringList& list, qsizetype upper, bool Descending)
{
    // An index outside the list means the last one. For an empty list upper becomes -1 and n 0,
    // which returns below.
    if (upper < 0 || upper >= list.size())
        upper = list.size() - 1;
    const qsizetype n = upper + 1;
    if (n < 2)
        return;
    const QList<qsizetype> order = SortedOrder(list.mid(0, n), Descending);
    QStringList sorted;
    sorted.reserve(list.size());
    for (qsizetype i : order)
        sorted.append(list.at(i));
    for (qsizetype i = n; i < list.size(); ++i)
        sorted.append(list.at(i));
    list = std::move(sorted);
}

