#pragma once

#include <QCollator>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>

class IDrives;
class QRandomGenerator;

/** The folder separator of this platform ('/' here, '\' on Windows). */
QChar PathSeparator();
/** True when c separates folders in a path here ('/'; on Windows '\' and '/'). */
bool IsPathSeparator(QChar c);

/** True when path names at least one existing file or folder; '*' and '?' in the last part are wildcards. */
bool FileExists(const QString& path);

/**
 * The text without leading and trailing spaces and without one final folder
 * separator ("/music/ " gives "/music"; "//" keeps one separator).
 */
QString StripTrailingBackslash(const QString& text);

/**
 * True when path names an existing folder. The caller's path is first replaced
 * by StripTrailingBackslash(path), and the shortened path is the one tested.
 */
bool FolderExists(QString& path);

/**
 * True when text names one of the drive roots of drives (letter case ignored
 * on Windows), with or without its final separator. The empty text always
 * counts as a drive: it stands for the root of the current drive.
 */
bool DriveExists(const QString& text, IDrives& drives);

/**
 * The entry of roots that text names as DriveExists compares them (letter case
 * ignored on Windows, final separator optional); empty when none does.
 */
QString FindDrive(const QString& text, const QStringList& roots);

/**
 * Splits text at separator into a list that always has at least one element.
 * The last character is never a separator ("A*B*" gives "A" and "B*"); two
 * separators in a row give an empty element. The text must not be empty.
 */
QStringList SplitList(const QString& text, QChar separator);

/** text with every occurrence of find (letter case counts) replaced by replacement. */
QString ReplaceText(const QString& text, const QString& find, const QString& replacement);

/**
 * Sorts list[0..upper] in place, letter case ignored, in the user's collation;
 * equal keys keep their order. upper -1 means the last index.
 */
void SortStrings(QStringList& list, qsizetype upper = -1, bool Descending = false);

/**
 * The order SortStrings puts keys in, as indexes into keys: the i-th entry is
 * the index of the key that goes i-th. For sorting things that carry a text key.
 */
QList<qsizetype> SortedOrder(const QStringList& keys, bool Descending = false);

/**
 * The text order of every sorted list: the user's collation (English for the
 * "C" locale, which has none), letter case ignored, and numbers compared by
 * value ("57 KB" before "193 KB", "Track 2" before "Track 10"), digit groups
 * included ("999 KB" before "1,234 KB").
 */
class SortCollation {
public:
    SortCollation();
    int Compare(const QString& a, const QString& b) const;
    /** For sorting many texts: keys compare as Compare does. */
    QCollatorSortKey Key(const QString& text) const;

private:
    QString withoutDigitGroups(const QString& text) const;

    QCollator m_collator;
    QString m_groupSeparator;
};

/** The text order SortStrings uses. */
SortCollation SortCollator();

/** Puts list in random order in place (each order equally likely), drawing from random. */
template <class T>
void ShuffleArray(QList<T>& list, QRandomGenerator& random)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const double r = random.generateDouble(); // uniform in [0, 1)
        const auto j = static_cast<qsizetype>(r * static_cast<double>(i + 1));
        list.swapItemsAt(i, std::min(j, i));
    }
}

/** The same with the global generator, which Qt seeds once per run. */
template <class T>
void ShuffleArray(QList<T>& list)
{
    ShuffleArray(list, *QRandomGenerator::global());
}
