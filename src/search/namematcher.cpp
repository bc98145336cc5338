#include "search/namematcher.h"

#include <array>
#include <cstring>
#include <string>

namespace {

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

/**
 * True when name holds a character whose lower case holds an ASCII letter:
 * U+0130 (capital I with dot, lowers to "i" and a combining dot) and U+212A
 * (Kelvin sign, lowers to "k"). No other character lowers to anything ASCII.
 */
bool hasCharacterLoweringToAscii(const unsigned char* name, std::size_t length)
{
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (name[i] == 0xc4 && name[i + 1] == 0xb0)
            return true;
        if (name[i] == 0xe2 && i + 2 < length && name[i + 1] == 0x84 && name[i + 2] == 0xaa)
            return true;
    }
    return false;
}

bool contains(const char* hay, std::size_t hayLength, const QByteArray& needle)
{
    if (needle.isEmpty())
        return true;
    return ::memmem(hay, hayLength, needle.constData(), static_cast<std::size_t>(needle.size()))
           != nullptr;
}

} // namespace

SearchTerms SplitSearchTerms(const QString& searchText)
{
    const QString lowered = searchText.toLower();
    const qsizetype plus = lowered.indexOf(u'+');
    if (plus < 0)
        return {lowered, QString()};
    return {lowered.left(plus), lowered.mid(plus + 1)};
}

NameMatcher::NameMatcher(const QString& firstTerm, const QString& secondTerm)
    : m_first(firstTerm), m_second(secondTerm), m_first8(firstTerm.toUtf8()),
      m_second8(secondTerm.toUtf8()), m_termsAscii(isAscii(m_first8) && isAscii(m_second8))
{
}

bool NameMatcher::Matches(const char* name, std::size_t length) const
{
    // The last three characters, lower-cased, must be "mp3". No character
    // outside ASCII lower-cases to 'm', 'p' or '3', so the bytes decide.
    if (length < 3)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    if (kLower[bytes[length - 3]] != 'm' || kLower[bytes[length - 2]] != 'p'
        || bytes[length - 1] != '3')
        return false;

    // Lower-case the ASCII letters; other bytes stay as they are.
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
    // A term found among these bytes is in the lowered name too (UTF-8 keeps
    // every character's bytes together).
    if (contains(lowered, length, m_first8) && contains(lowered, length, m_second8))
        return true;
    if (ascii)
        return false;
    // Other characters lower-case to characters outside ASCII, so ASCII terms
    // that are missing here are missing from the lowered name as well.
    if (m_termsAscii && !hasCharacterLoweringToAscii(bytes, length))
        return false;
    return matchesUnicode(QString::fromUtf8(name, static_cast<qsizetype>(length)));
}

bool NameMatcher::Matches(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return Matches(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

bool NameMatcher::matchesUnicode(const QString& name) const
{
    const QString lowered = name.toLower();
    return lowered.endsWith(u"mp3") && lowered.contains(m_first) && lowered.contains(m_second);
}
