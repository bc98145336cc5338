#pragma once

#include <QString>

#include <optional>

/**
 * A colour as the program stores and exchanges it: a 24-bit number with red in
 * the low byte, green in the middle byte and blue in the high byte
 * (0x0000FF red, 0x00FF00 green, 0xFF0000 blue).
 */
using SchemeColor = quint32;

namespace SchemeColors {
inline constexpr SchemeColor kBlack = 0x000000;
inline constexpr SchemeColor kRed = 0x0000FF;
inline constexpr SchemeColor kGreen = 0x00FF00;
inline constexpr SchemeColor kBlue = 0xFF0000;
inline constexpr SchemeColor kWhite = 0xFFFFFF;
} // namespace SchemeColors

/** The colour of three components, each 0..255. */
constexpr SchemeColor ColorFromRgb(int red, int green, int blue)
{
    return SchemeColor(red & 0xFF) | (SchemeColor(green & 0xFF) << 8)
           | (SchemeColor(blue & 0xFF) << 16);
}
constexpr int RedOf(SchemeColor c) { return int(c & 0xFF); }
constexpr int GreenOf(SchemeColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(SchemeColor c) { return int((c >> 16) & 0xFF); }

/**
 * The colour number of a colour text: "&H" (either case) followed by
 * hexadecimal digits of either case is hexadecimal, anything else decimal
 * (blanks around a decimal number are allowed). Empty when the text is not a
 * number or the number is not a 24-bit colour.
 */
std::optional<SchemeColor> ParseColorText(const QString& text);

/**
 * The colour as Custom.ini stores it: upper-case hexadecimal digits without a
 * prefix and without leading zeros ("FF" for red, "0" for black).
 */
QString ColorToHexDigits(SchemeColor color);
