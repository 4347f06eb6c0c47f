/*
 * Reads the number digit by digit, so a space, an "0x" or a digit outside ASCII gives no colour
 * rather than a partial one.
 */
#include "ui/HexColor.h"

namespace corvane {

std::optional<QColor> colorFromHex(QStringView text)
{
    while (text.startsWith(u'#'))
        text = text.mid(1);
    while (text.endsWith(u'#'))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;

    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;

    quint64 value = 0;
    for (const QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
            : (c >= u'a' && c <= u'f')                     ? c.unicode() - 'a' + 10
            : (c >= u'A' && c <= u'F')                     ? c.unicode() - 'A' + 10
                                                           : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
        // Checked after each digit, so the value is within 32 bits before the next multiplication
        // and cannot wrap, however long the text; leading zeros cost nothing.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    // "F80" is 0x000F80: red 0, green 15, blue 128.
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

} // namespace corvane
