#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

/**
 * The name test of a search: a name matches when its last three characters,
 * letter case ignored, are "mp3" and its match key (MatchKey) holds the keys
 * of FirstTerm and SecondTerm (anywhere, independently, an empty term always).
 * So letter case never counts, a name stored decomposed (e and a combining
 * acute, as macOS keeps names) is found as the composed one is, and accents
 * still count ("e" does not find "é"). Names that are plain ASCII, and names
 * without combining marks when the terms are ASCII, take a byte-wise fast path.
 */
class NameMatcher {
public:
    NameMatcher(const QString& firstTerm, const QString& secondTerm);

    /** name: the raw bytes of a directory entry's name (UTF-8; invalid bytes are tolerated). */
    bool Matches(const char* name, std::size_t length) const;
    bool Matches(const QString& name) const;
    /**
     * Matches for a name whose AsciiTermBytes (key, keyLength) are known
     * already (key null: not known); the answer is the same.
     */
    bool Matches(const char* name, std::size_t length, const char* key, std::size_t keyLength) const;

private:
    bool matchesKeys(const char* name, std::size_t length) const;

    QString m_first;
    QString m_second;
    QByteArray m_first8;
    QByteArray m_second8;
    bool m_termsAscii;
};

/**
 * The form in which names and terms are compared: canonically decomposed,
 * case folded fully (ß is "ss", the ligature ﬁ is "fi", final ς is σ), the dot
 * above that İ leaves on its small i dropped (so "istanbul" finds "İstanbul"),
 * then composed again (NFC), so that accents keep counting.
 */
QString MatchKey(const QString& text);

/**
 * The bytes an ASCII term is looked for in: name with ASCII letters lowered,
 * each character whose match key holds ASCII characters replaced by that key,
 * every other byte kept. Returns false, leaving out unfinished, when the name
 * holds a combining mark that may join the letter before it or a dot that
 * MatchKey may drop; then only MatchKey can tell.
 */
bool AsciiTermBytes(const char* name, std::size_t length, std::string& out);

/** The terms of a search text: lower-cased, split at the first "+". */
struct SearchTerms {
    QString FirstTerm;
    QString SecondTerm;
};
SearchTerms SplitSearchTerms(const QString& searchText);
