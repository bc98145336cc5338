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
    // Written digit by digit: this runs once per row of the details, and
    // QString::arg costs more than the rest of the text's making.
    const int parts[3] = {int(s / 3600), int(s / 60 % 60), int(s % 60)};
    QString text(8, u':');
    QChar* out = text.data();
    for (int i = 0; i < 3; ++i) {
        out[i * 3] = QChar(u'0' + parts[i] / 10);
        out[i * 3 + 1] = QChar(u'0' + parts[i] % 10);
    }
    return text;
}

QString BoolText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}
