#pragma once

#include <QString>

class QLocale;

/**
 * value with its digits grouped in threes by the locale's thousands separator
 * ("," when the locale has none), padded with leading zeros to at least
 * minDigits digits: the display patterns "##,##0" (minDigits 1) and
 * "##,##0,000" (minDigits 4). 12345 gives "12,345"; 500 with 4 digits "0,500".
 * suffix follows the digits (" KB").
 */
QString GroupedNumberText(qint64 value, int minDigits, const QLocale& locale, QStringView suffix = {});
/** The same in the user's locale (QLocale()). */
QString GroupedNumberText(qint64 value, int minDigits = 1);

/** A number of seconds as the time of day "hh:mm:ss"; a day or more wraps around (90000 gives "01:00:00"). */
QString HhMmSsText(qint64 seconds);

/** "True" or "False". */
QString BoolText(bool value);
