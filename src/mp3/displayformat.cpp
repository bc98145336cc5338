#include "mp3/displayformat.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

QString GroupedNumberText(qint64 value, int minDigits, const QLocale& locale, QStringView suffix)
{
    QString separator = locale.groupSeparator();
    if (separator.isEmpty())
        separator = u","_s;
    const QString sign = value < 0 ? locale.negativeSign() : QString();
    // The magnitude's digits, last first; works for the smallest qint64 too.
    quint64 magnitude = value < 0 ? -(quint64(value)) : quint64(value);
    char16_t digits[20];
    qsizetype n = 0;
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    const qsizetype width = std::max<qsizetype>(n, minDigits);
    // Built in place: this runs once per row of the details.
    QString out(sign.size() + width + (width - 1) / 3 * separator.size() + suffix.size(), Qt::Uninitialized);
    QChar* p = out.data();
    p = std::copy(sign.cbegin(), sign.cend(), p);
    for (qsizetype i = width - 1; i >= 0; --i) {
        *p++ = QChar(i < n ? digits[i] : u'0');
        if (i > 0 && i % 3 == 0)
            p = std::copy(separator.cbegin(), separator.cend(), p);
    }
    std::copy(suffix.begin(), suffix.end(), p);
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
