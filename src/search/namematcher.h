#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

/**
 * The name test of a search: a name matches when, lower-cased, it holds
 * FirstTerm and SecondTerm (anywhere, independently, an empty term always) and
 * its last three characters are "mp3". Terms are given already lower-cased.
 * Lower-casing is Unicode-aware (É matches é); names that are plain ASCII take
 * a byte-wise fast path.
 */
class NameMatcher {
public:
    NameMatcher(const QString& firstTerm, const QString& secondTerm);

    /** name: the raw bytes of a directory entry's name (UTF-8; invalid bytes are tolerated). */
    bool Matches(const char* name, std::size_t length) const;
    bool Matches(const QString& name) const;

private:
    bool matchesUnicode(const QString& name) const;

    QString m_first;
    QString m_second;
    QByteArray m_first8;
    QByteArray m_second8;
    bool m_termsAscii;
};

/** The terms of a search text: lower-cased, split at the first "+". */
struct SearchTerms {
    QString FirstTerm;
    QString SecondTerm;
};
SearchTerms SplitSearchTerms(const QString& searchText);
