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
      m_second8(secondTerm.toUtf8())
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

    bool ascii = true;
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] & 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii)
        return matchesUnicode(QString::fromUtf8(name, static_cast<qsizetype>(length)));

    char small[256];
    std::string large;
    char* lowered = small;
    if (length > sizeof small) {
        large.resize(length);
        lowered = large.data();
    }
    for (std::size_t i = 0; i < length; ++i)
        lowered[i] = static_cast<char>(kLower[bytes[i]]);
    return contains(lowered, length, m_first8) && contains(lowered, length, m_second8);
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
