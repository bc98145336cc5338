// The search text's terms and the name test over any search text and any
// directory entry name (raw bytes, not always UTF-8): the fast matcher agrees
// with the plain rule — the name, decoded and lower-cased, ends in "mp3" and
// holds both terms — and the split agrees with splitting at the first "+"
// before lower-casing.
//
// Input: search text NUL entry name (the name may hold further NUL bytes; a
// real name never does, so they are cut off).

#include "fuzzinput.h"
#include "search/namematcher.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> f = SplitFuzzInput(data, size, 3);
    const QString searchText = QString::fromUtf8(f[0]);
    const QByteArray name = f[1];

    const SearchTerms terms = SplitSearchTerms(searchText);
    const qsizetype plus = searchText.indexOf(u'+');
    const QString first = (plus < 0 ? searchText : searchText.left(plus)).toLower();
    const QString second = plus < 0 ? QString() : searchText.mid(plus + 1).toLower();
    if (terms.FirstTerm != first || terms.SecondTerm != second)
        __builtin_trap();

    const NameMatcher matcher(terms.FirstTerm, terms.SecondTerm);
    const QString lowered = QString::fromUtf8(name).toLower();
    const bool expected = lowered.endsWith(QStringLiteral("mp3")) && lowered.contains(terms.FirstTerm)
                          && lowered.contains(terms.SecondTerm);
    if (matcher.Matches(name.constData(), std::size_t(name.size())) != expected)
        __builtin_trap();
    if (matcher.Matches(QString::fromUtf8(name)) != expected)
        __builtin_trap();
    return 0;
}
