#include "mp3/displayformat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

QString GroupedNumberText(qint64 value, int minDigits, const QLocale& locale)
{
    QString separator = locale.groupSeparator();
    if (separator.isEmpty())
        separator = u","_s;
    const bool negative = value < 0;
    // The magnitude as digits; works for the smallest qint64 too.
    QString digits = QString::number(negative ? -(quint64(value)) : quint64(value));
    if (digits.size() < minDigits)
        digits = QString(minDigits - digits.size(), u'0') + digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size() + 1);
    if (negative)
        out += locale.negativeSign();
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString GroupedNumberText(qint64 value, int minDigits)
{
    return GroupedNumberText(value, minDigits, QLocale());
}

QString HhMmSsText(qint64 seconds)
{
    qint64 s = seconds % 86400;
    if (s < 0)
        s += 86400;
    return u"%1:%2:%3"_s.arg(s / 3600, 2, 10, QChar(u'0'))
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

QString BoolText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}
