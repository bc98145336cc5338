/*
 * Maps bytes to characters of the same value and back, so text within 0x00 to 0xFF survives a
 * round trip unchanged, while anything wider turns into '?'.
 */
#include "mp3/latin1.h"

QString Latin1ToText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray TextToLatin1(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The skip makes a pair yield a single '?': c still holds the high surrogate, which is
        // above 0xFF.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i; // one character, no Latin-1 form
        out += c <= 0xFF ? char(c) : '?';
    }
    return out;
}

bool IsLatin1Text(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}
