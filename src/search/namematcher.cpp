/*
 * Tests whether a name ending in "mp3" contains two search terms, whatever its letter case or
 * Unicode composition. The constructor turns the terms into keys once; a name then takes the
 * cheapest route that can decide it: ASCII lower-casing, then AsciiTermBytes, then the full
 * MatchKey. The routes must agree, so a folding changed in MatchKey has to be matched in
 * kAsciiKeys where its result holds ASCII characters.
 */
#include "search/namematcher.h"

#include <array>
#include <cstring>

namespace {

// Bytes from 0x80 up map to themselves, so lowering a UTF-8 name byte by byte leaves its
// multi-byte characters whole. The locale plays no part.
constexpr std::array<unsigned char, 256> makeLowerTable()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    return t;
}
constexpr std::array<unsigned char, 256> kLower = makeLowerTable();

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    return true;
}

bool contains(const char* hay, std::size_t hayLength, const QByteArray& needle)
{
    if (needle.isEmpty())
        return true;
    return ::memmem(hay, hayLength, needle.constData(), static_cast<std::size_t>(needle.size()))
           != nullptr;
}

struct Folding {
    char16_t from;
    const char16_t* to;
};

/**
 * Full case foldings that the simple folding (QString::toCaseFolded) of a
 * decomposed text misses: each character folds to several. (İ needs none:
 * decomposed, it is I and a combining dot.)
 */
constexpr Folding kFullFoldings[] = {
    {0x00df, u"ss"},           {0x0149, u"\u02bcn"},      {0x0587, u"\u0565\u0582"},
    {0x1e9a, u"a\u02be"},      {0xfb00, u"ff"},           {0xfb01, u"fi"},
    {0xfb02, u"fl"},           {0xfb03, u"ffi"},          {0xfb04, u"ffl"},
    {0xfb05, u"st"},           {0xfb06, u"st"},           {0xfb13, u"\u0574\u0576"},
    {0xfb14, u"\u0574\u0565"}, {0xfb15, u"\u0574\u056b"}, {0xfb16, u"\u057e\u0576"},
    {0xfb17, u"\u0574\u056d"},
};

const char16_t* fullFolding(char16_t c)
{
    for (const Folding& f : kFullFoldings)
        if (f.from == c)
            return f.to;
    return nullptr;
}

/** The characters (UTF-8) whose match key holds ASCII characters, with that key. */
struct AsciiKey {
    const char* utf8;
    const char* key;
};
// The lead bytes here all lie from 0xc3 to 0xef, the range AsciiTermBytes tests before it looks in
// the table; an entry outside it would never be found.
constexpr AsciiKey kAsciiKeys[] = {
    {"\xc3\x9f", "ss"},         {"\xc4\xb0", "i"},      {"\xc5\x89", "\xca\xbcn"},
    {"\xc5\xbf", "s"},          {"\xcd\xbe", ";"},      {"\xe1\xba\x9a", "a\xca\xbe"},
    {"\xe1\xba\x9e", "ss"},     {"\xe1\xbf\xaf", "`"},  {"\xe2\x84\xaa", "k"},
    {"\xef\xac\x80", "ff"},     {"\xef\xac\x81", "fi"}, {"\xef\xac\x82", "fl"},
    {"\xef\xac\x83", "ffi"},    {"\xef\xac\x84", "ffl"}, {"\xef\xac\x85", "st"},
    {"\xef\xac\x86", "st"},
};

} // namespace

QString MatchKey(const QString& text)
{
    // Decomposing comes first, so that é as one character and e with U+0301 give the same sequence
    // before folding.
    const QString folded = text.normalized(QString::NormalizationForm_D).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t c = folded.at(i).unicode();
        if (const char16_t* to = fullFolding(c)) {
            key.append(QString::fromUtf16(to));
            continue;
        }
        if (c == 0x0307) {
            // The dot above over a small i (İ folded) adds nothing to the i;
            // marks written below the letter may stand between them.
            qsizetype j = key.size() - 1;
            // With i, U+0323 (class 220), U+0307, j steps back over the U+0323 to the i and the
            // dot is dropped. A mark of class 230 in between stops j there, so the dot is kept.
            while (j >= 0 && key.at(j).combiningClass() != 0 && key.at(j).combiningClass() != 230)
                --j;
            if (j >= 0 && key.at(j) == u'i')
                continue;
        }
        key.append(QChar(c));
    }
    return key.normalized(QString::NormalizationForm_C);
}

// Bytes cc 80 to cd af are the marks that end the attempt: e followed by cc 81 composes to é,
// which an ASCII "e" must not find. A cc or cd with no continuation byte after it is copied as it
// is.
bool AsciiTermBytes(const char* name, std::size_t length, std::string& out)
{
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(kLower[b]));
            continue;
        }
        // U+0300 to U+036F: the marks that join ASCII letters (é written as
        // e and U+0301), with the dot above.
        if ((b == 0xcc || (b == 0xcd && i + 1 < length && bytes[i + 1] < 0xb0)) && i + 1 < length
            && (bytes[i + 1] & 0xc0) == 0x80)
            return false;
        if (b >= 0xc3 && b <= 0xef) {
            bool replaced = false;
            for (const AsciiKey& k : kAsciiKeys) {
                if (static_cast<unsigned char>(k.utf8[0]) != b)
                    continue;
                const std::size_t n = std::strlen(k.utf8);
                if (i + n <= length && std::memcmp(name + i, k.utf8, n) == 0) {
                    out.append(k.key);
                    // The loop's own ++i takes the last byte: for ß (c3 9f) n is 2, so i moves by
                    // 1 here and by 1 there.
                    i += n - 1;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        // A capital such as É stays unfolded, which cannot change the answer, since NameMatcher
        // looks for ASCII terms only in these bytes.
        out.push_back(static_cast<char>(b));
    }
    return true;
}

// "Love+Me+Do" gives "love" and "me+do"; without a "+" the second term is empty and so is found in
// any name.
SearchTerms SplitSearchTerms(const QString& searchText)
{
    const QString lowered = searchText.toLower();
    const qsizetype plus = lowered.indexOf(u'+');
    if (plus < 0)
        return {lowered, QString()};
    return {lowered.left(plus), lowered.mid(plus + 1)};
}

// The initialisers run in the order the members are declared, and m_first8, m_second8 and
// m_termsAscii are made from those before them, so that order must stay.
NameMatcher::NameMatcher(const QString& firstTerm, const QString& secondTerm)
    : m_first(MatchKey(firstTerm)), m_second(MatchKey(secondTerm)), m_first8(m_first.toUtf8()),
      m_second8(m_second.toUtf8()), m_termsAscii(isAscii(m_first8) && isAscii(m_second8))
{
}

namespace {

/**
 * The last three characters, letter case ignored, are "mp3". No character
 * outside ASCII folds to 'm', 'p' or '3', so the bytes decide.
 */
bool endsInMp3(const char* name, std::size_t length)
{
    if (length < 3)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    return kLower[bytes[length - 3]] == 'm' && kLower[bytes[length - 2]] == 'p'
           && bytes[length - 1] == '3';
}

} // namespace

bool NameMatcher::Matches(const char* name, std::size_t length) const
{
    if (!endsInMp3(name, length))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);

    // A plain ASCII name is its own key once lower-cased.
    bool ascii = true;
    char small[256];
    std::string large;
    char* lowered = small;
    if (length > sizeof small) {
        large.resize(length);
        lowered = large.data();
    }
    for (std::size_t i = 0; i < length; ++i) {
        ascii = ascii && !(bytes[i] & 0x80);
        lowered[i] = static_cast<char>(kLower[bytes[i]]);
    }
    if (ascii)
        return contains(lowered, length, m_first8) && contains(lowered, length, m_second8);
    if (m_termsAscii) {
        // Each thread keeps its own buffer, and its capacity, from name to name, so concurrent
        // calls do not share it.
        thread_local std::string keyBytes;
        if (AsciiTermBytes(name, length, keyBytes))
            return contains(keyBytes.data(), keyBytes.size(), m_first8)
                   && contains(keyBytes.data(), keyBytes.size(), m_second8);
    }
    return matchesKeys(name, length);
}

bool NameMatcher::Matches(const char* name, std::size_t length, const char* key,
                          std::size_t keyLength) const
{
    // A ready key has its non-ASCII characters folded in part only, so it can decide ASCII terms
    // alone; other terms need the full test.
    if (!key || !m_termsAscii)
        return Matches(name, length);
    if (!endsInMp3(name, length))
        return false;
    return contains(key, keyLength, m_first8) && contains(key, keyLength, m_second8);
}

bool NameMatcher::Matches(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return Matches(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

bool NameMatcher::matchesKeys(const char* name, std::size_t length) const
{
    // The terms are sought independently and may overlap: "love" and "over" are both found in
    // "lover.mp3".
    const QString key = MatchKey(QString::fromUtf8(name, static_cast<qsizetype>(length)));
    return key.contains(m_first) && key.contains(m_second);
}
