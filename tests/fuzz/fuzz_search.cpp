// The search text's terms and the name test over any search text and any
// directory entry name (raw bytes, not always UTF-8): the fast matcher agrees
// with the plain rule — the name's match key ends in "mp3" and holds the keys
// of both pieces of the search text — and the split agrees with splitting at
// the first "+" before lower-casing. The match key treats canonically
// equivalent texts alike and does not change when the text is lower-cased
// first (the split lower-cases the terms). With accents folded, a piece
// without accented letters is looked for in the AccentFold of the name (bytes
// that are not UTF-8 as their Latin-1 letters), one with them in the match
// key; the terms a folder name holds (TermsIn) count for the entries below it.
//
// Input: search text NUL entry name (the name may hold further NUL bytes; a
// real name never does, so they are cut off).

#include "fuzzinput.h"
#include "core/pathbytes.h"
#include "search/namematcher.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> f = SplitFuzzInput(data, size, 3);
    const QString searchText = QString::fromUtf8(f[0]);
    const QByteArray name = f[1];

    const SearchTerms terms = SplitSearchTerms(searchText);
    const qsizetype plus = searchText.indexOf(u'+');
    const QString firstPiece = plus < 0 ? searchText : searchText.left(plus);
    const QString secondPiece = plus < 0 ? QString() : searchText.mid(plus + 1);
    if (terms.FirstTerm != firstPiece.toLower() || terms.SecondTerm != secondPiece.toLower())
        __builtin_trap();

    const QString decoded = QString::fromUtf8(name);
    const QString key = MatchKey(decoded);
    if (MatchKey(decoded.normalized(QString::NormalizationForm_C)) != key
        || MatchKey(decoded.normalized(QString::NormalizationForm_D)) != key
        || MatchKey(decoded.toLower()) != key)
        __builtin_trap();

    const NameMatcher matcher(terms.FirstTerm, terms.SecondTerm);
    const bool expected = key.endsWith(QStringLiteral("mp3")) && key.contains(MatchKey(firstPiece))
                          && key.contains(MatchKey(secondPiece));
    if (matcher.Matches(name.constData(), std::size_t(name.size())) != expected)
        __builtin_trap();
    if (matcher.Matches(decoded) != expected)
        __builtin_trap();

    const NameMatcher folding(terms.FirstTerm, terms.SecondTerm, true);
    const QString fold = AccentFold(PathFromBytes(name));
    const auto holds = [&](const QString& piece) {
        return HasAccents(piece) ? key.contains(MatchKey(piece)) : fold.contains(AccentFold(piece));
    };
    const unsigned found = (holds(firstPiece) ? NameMatcher::kFirstTerm : 0u)
                           | (holds(secondPiece) ? NameMatcher::kSecondTerm : 0u);
    const std::size_t length = std::size_t(name.size());
    if (folding.TermsIn(name.constData(), length) != found)
        __builtin_trap();
    const bool song = key.endsWith(QStringLiteral("mp3"));
    for (unsigned covered = 0; covered <= NameMatcher::kBothTerms; ++covered)
        if (folding.Matches(name.constData(), length, covered)
            != (song && (found | covered) == NameMatcher::kBothTerms))
            __builtin_trap();
    return 0;
}
