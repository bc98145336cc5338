#include "search/namematcher.h"

#include "core/pathbytes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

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

namespace {

/** The combining accents that AccentFold drops. */
bool isCombiningAccent(char16_t c)
{
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff)
           || (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe20 && c <= 0xfe2f);
}

/** Letters (case folded) that carry their mark in themselves, with their base letters. */
const char16_t* baseLetters(char16_t c)
{
    switch (c) {
    case 0x00f8: return u"o";  // ø
    case 0x00e6: return u"ae"; // æ
    case 0x0153: return u"oe"; // œ
    case 0x0142: return u"l";  // ł
    case 0x0111: return u"d";  // đ
    case 0x00f0: return u"d";  // ð
    case 0x00fe: return u"th"; // þ
    case 0x0127: return u"h";  // ħ
    case 0x0167: return u"t";  // ŧ
    case 0x0140: return u"l";  // ŀ
    case 0x0131: return u"i";  // ı
    default: return nullptr;
    }
}

/** text decomposed and folded fully; with dropAccents, its accents dropped too (AccentFold). */
QString foldText(const QString& text, bool dropAccents)
{
    // A lone U+DC80..U+DCFF holds a byte that is not UTF-8 (never the second half of a pair: U+1F480 ends in U+DC80).
    QString latin = text;
    for (qsizetype i = 0; i < latin.size(); ++i) {
        const char16_t c = latin.at(i).unicode();
        if (c >= 0xdc80 && c <= 0xdcff && !(i > 0 && latin.at(i - 1).isHighSurrogate()))
            latin[i] = QChar(char16_t(c - 0xdc00));
    }
    const QString folded = latin.normalized(QString::NormalizationForm_D).toCaseFolded();
    QString out;
    out.reserve(folded.size());
    for (const QChar ch : folded) {
        const char16_t c = ch.unicode();
        if (const char16_t* to = fullFolding(c)) {
            out.append(QString::fromUtf16(to));
            continue;
        }
        if (dropAccents) {
            if (isCombiningAccent(c))
                continue;
            if (const char16_t* base = baseLetters(c)) {
                out.append(QString::fromUtf16(base));
                continue;
            }
        }
        out.append(ch);
    }
    return out;
}

/**
 * Each character's AccentFold (UTF-8) where it may be joined to its
 * neighbours' as it is: it holds no mark that stays and may change places
 * with another (only such marks' order does NFD change). Made a block of 128
 * characters at a time, as names need them.
 */
class FoldTable {
public:
    struct Fold {
        std::uint8_t length = kUnknown; // kUnknown: only AccentFold of the whole name can tell
        char text[7] {};
    };
    static constexpr std::uint8_t kUnknown = 0xff;

    /** c: a character of the Basic Multilingual Plane. */
    const Fold& of(char32_t c)
    {
        Block& block = m_blocks[c >> 7];
        std::call_once(block.once, [&block, base = c & ~char32_t(127)] { fill(block, base); });
        return block.folds[c & 127];
    }

private:
    struct Block {
        std::once_flag once;
        std::unique_ptr<Fold[]> folds;
    };
    static void fill(Block& block, char32_t base)
    {
        block.folds = std::make_unique<Fold[]>(128);
        for (char32_t i = 0; i < 128; ++i) {
            const char32_t c = base + i;
            if (c >= 0xd800 && c <= 0xdfff)
                continue;
            const QString f = AccentFold(QString(QChar(char16_t(c)))); // (fromUcs4 would drop U+FEFF)
            const QByteArray utf8 = f.toUtf8();
            bool joins = utf8.size() <= qsizetype(sizeof(Fold::text));
            for (const QChar ch : f)
                joins = joins && ch.combiningClass() == 0;
            if (!joins)
                continue;
            block.folds[i].length = std::uint8_t(utf8.size());
            std::memcpy(block.folds[i].text, utf8.constData(), std::size_t(utf8.size()));
        }
    }
    std::array<Block, 0x10000 / 128> m_blocks;
};

FoldTable& foldTable()
{
    static FoldTable table;
    return table;
}

bool contains(const std::string& hay, const QByteArray& needle)
{
    return contains(hay.data(), hay.size(), needle);
}

} // namespace

QString AccentFold(const QString& text)
{
    return foldText(text, true);
}

bool HasAccents(const QString& text)
{
    return foldText(text, true) != foldText(text, false);
}

bool FastFoldBytes(const char* name, std::size_t length, std::string& out)
{
    out.clear();
    FoldTable& table = foldTable();
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    const auto continuation = [&](std::size_t k) { return k < length && (bytes[k] & 0xc0) == 0x80; };
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(kLower[b]));
            continue;
        }
        char32_t c = 0;
        if (b >= 0xc2 && b <= 0xdf && continuation(i + 1)) {
            c = char32_t((b & 0x1f) << 6 | (bytes[i + 1] & 0x3f));
            i += 1;
        } else if (b >= 0xe0 && b <= 0xef) {
            // Three bytes: not overlong (E0 A0..BF), not a surrogate (ED 80..9F).
            if (!continuation(i + 1) || !continuation(i + 2) || (b == 0xe0 && bytes[i + 1] < 0xa0)
                || (b == 0xed && bytes[i + 1] > 0x9f))
                return false;
            c = char32_t((b & 0x0f) << 12 | (bytes[i + 1] & 0x3f) << 6 | (bytes[i + 2] & 0x3f));
            i += 2;
        } else if (b >= 0xf0 && b <= 0xf4) {
            return false; // beyond the Basic Multilingual Plane, or not UTF-8: AccentFold tells
        } else {
            c = b; // a byte that is not UTF-8 counts as its Latin-1 letter
        }
        const FoldTable::Fold& f = table.of(c);
        if (f.length == FoldTable::kUnknown)
            return false;
        out.append(f.text, f.length);
    }
    return true;
}

bool EndsInMp3(const char* name, std::size_t length)
{
    // No character outside ASCII folds to 'm', 'p' or '3', so the bytes decide.
    if (length < 3)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    return kLower[bytes[length - 3]] == 'm' && kLower[bytes[length - 2]] == 'p'
           && bytes[length - 1] == '3';
}

NameMatcher::NameMatcher(const QString& firstTerm, const QString& secondTerm, bool foldAccents)
{
    const QString typed[2] = {firstTerm, secondTerm};
    for (int i = 0; i < 2; ++i) {
        Term& t = m_terms[i];
        t.folded = foldAccents && !HasAccents(typed[i]);
        t.text = t.folded ? AccentFold(typed[i]) : MatchKey(typed[i]);
        t.utf8 = t.text.toUtf8();
        t.ascii = isAscii(t.utf8);
        if (!t.utf8.isEmpty())
            (t.folded ? m_anyFold : m_anyKey) = true;
    }
}

bool NameMatcher::Matches(const char* name, std::size_t length, unsigned covered) const
{
    if (!EndsInMp3(name, length))
        return false;
    if ((covered & kBothTerms) == kBothTerms)
        return true;
    return ((TermsIn(name, length) | covered) & kBothTerms) == kBothTerms;
}

bool NameMatcher::Matches(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return Matches(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

unsigned NameMatcher::TermsIn(const char* name, std::size_t length) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    unsigned found = 0;
    for (int i = 0; i < 2; ++i)
        if (m_terms[i].utf8.isEmpty())
            found |= 1u << i;
    if (found == kBothTerms)
        return found;

    // Every term in the fold: one pass makes it (a plain ASCII name is its own fold once lower-cased).
    thread_local std::string fold8;
    if (!m_anyKey) {
        if (!FastFoldBytes(name, length, fold8))
            fold8 = AccentFold(PathFromBytes(QByteArrayView(name, qsizetype(length)))).toStdString();
        for (int i = 0; i < 2; ++i)
            if (contains(fold8, m_terms[i].utf8))
                found |= 1u << i;
        return found;
    }

    // A plain ASCII name is its own key and its own fold once lower-cased.
    bool ascii = true;
    thread_local std::string lowered;
    lowered.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        ascii = ascii && !(bytes[i] & 0x80);
        lowered[i] = static_cast<char>(kLower[bytes[i]]);
    }
    if (ascii) {
        for (int i = 0; i < 2; ++i)
            if (contains(lowered, m_terms[i].utf8))
                found |= 1u << i;
        return found;
    }

    // Each form of the name is made at most once, and only when a term needs it.
    thread_local std::string key8;
    if (m_anyFold) {
        if (!FastFoldBytes(name, length, fold8))
            fold8 = AccentFold(PathFromBytes(QByteArrayView(name, qsizetype(length)))).toStdString();
    }
    if (m_anyKey) {
        bool termsAscii = true;
        for (const Term& t : m_terms)
            termsAscii = termsAscii && (t.folded || t.ascii);
        if (!termsAscii || !AsciiTermBytes(name, length, key8))
            key8 = MatchKey(QString::fromUtf8(name, static_cast<qsizetype>(length))).toStdString();
    }
    for (int i = 0; i < 2; ++i) {
        const Term& t = m_terms[i];
        if (!(found & (1u << i)) && contains(t.folded ? fold8 : key8, t.utf8))
            found |= 1u << i;
    }
    return found;
}
