/*
 * Converts between colour texts and 24-bit colour numbers; ColorToHexDigits leaves out the "&H"
 * that ParseColorText needs to take digits as hexadecimal, so a caller must add it before parsing
 * them.
 */
#include "appearance/schemecolor.h"

std::optional<SchemeColor> ParseColorText(const QString& text)
{
    bool ok = false;
    qulonglong value = 0;
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        // Only bare digits: no sign, no blanks, no second prefix.
        for (const QChar c : digits) {
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return std::nullopt;
        }
        value = digits.toULongLong(&ok, 16);
    } else {
        const QString digits = text.trimmed();
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        value = digits.toULongLong(&ok, 10);
    }
    // No digits at all, or more than the type can hold, leave ok false, so a bare "&H" is refused;
    // "16777215" passes and "16777216" is one too many.
    if (!ok || value > 0xFFFFFFull)
        return std::nullopt;
    return SchemeColor(value);
}

QString ColorToHexDigits(SchemeColor color)
{
    return QString::number(color, 16).toUpper();
}
