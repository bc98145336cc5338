#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

/**
 * The name test of a search: a name matches when its last three characters,
 * letter case ignored, are "mp3" and it holds FirstTerm and SecondTerm
 * (anywhere, independently, an empty term always). Letter case never counts,
 * and a name stored decomposed (e and a combining acute, as macOS keeps names)
 * is found as the composed one is. A term is looked for in the name's match
 * key (MatchKey), so accents count ("e" does not find "é"); with foldAccents a
 * term without accented letters (HasAccents) is looked for in the name's
 * AccentFold instead, so "bjork" finds "Björk" while "björk" still finds only
 * "Björk". Each form of a name is made once per name, whatever the terms.
 * Names that are plain ASCII, and names in Latin scripts when the terms are
 * ASCII, take a byte-wise fast path.
 */
class NameMatcher {
public:
    NameMatcher(const QString& firstTerm, const QString& secondTerm, bool foldAccents = false);

    /** The bits of TermsIn: the first term, the second term, both. */
    static constexpr unsigned kFirstTerm = 1;
    static constexpr unsigned kSecondTerm = 2;
    static constexpr unsigned kBothTerms = kFirstTerm | kSecondTerm;

    /**
     * name: the raw bytes of a directory entry's name (UTF-8; invalid bytes
     * are tolerated). covered: the terms found elsewhere already (the names
     * of the folders above, when those count); the others must be in name.
     */
    bool Matches(const char* name, std::size_t length, unsigned covered = 0) const;
    bool Matches(const QString& name) const;
    /** Which terms name holds (an empty term always), whatever its ending. */
    unsigned TermsIn(const char* name, std::size_t length) const;

private:
    struct Term {
        QString text;      // the form looked for: the match key, or the fold
        QByteArray utf8;   // text as UTF-8
        bool ascii = true; // utf8 is plain ASCII
        bool folded = false; // looked for in the name's fold, not its match key
    };
    Term m_terms[2];
    bool m_anyKey = false;  // a non-empty term is looked for in the match key
    bool m_anyFold = false; // a non-empty term is looked for in the fold
};

/** The last three characters, letter case ignored, are "mp3". */
bool EndsInMp3(const char* name, std::size_t length);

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

/**
 * The form in which a term without accented letters is looked for: the text
 * canonically decomposed, case folded fully, its combining accents dropped
 * (U+0300 to U+036F and the other blocks of combining diacritics), and the
 * letters that carry their mark in themselves replaced by their base letters
 * (ø o, æ ae, œ oe, ł l, đ and ð d, þ th, ħ h, ŧ t, ŀ l, ı i). A character
 * held for a byte that is not UTF-8 (U+DC80 to U+DCFF, core/pathbytes.h)
 * counts as that byte's Latin-1 letter, so "bjork" finds a Latin-1 "Björk".
 */
QString AccentFold(const QString& text);

/** True when text holds an accented letter: its AccentFold differs from its case folding. */
bool HasAccents(const QString& text);

/**
 * AccentFold of a name's raw bytes (UTF-8), made byte-wise from each
 * character's own fold, for names whose characters all allow it (any of the
 * Basic Multilingual Plane but those holding marks that stay, which NFD may
 * reorder; bytes that are not UTF-8 as their Latin-1 letters). Returns false,
 * leaving out unfinished, where only AccentFold of the whole name can tell.
 */
bool FastFoldBytes(const char* name, std::size_t length, std::string& out);

/** The terms of a search text: lower-cased, split at the first "+". */
struct SearchTerms {
    QString FirstTerm;
    QString SecondTerm;
};
SearchTerms SplitSearchTerms(const QString& searchText);
