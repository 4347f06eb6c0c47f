// The frames of a terminal stream, apart from the stream itself: pure functions over the
// wire format, so they build and run without a socket, a view or a display.

#include "card/TerminalConnection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace corvane {

namespace {

std::optional<int> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, which is undefined for a double that does not fit an
    // int. 80.0 passes as 80, 80.5 does not.
    if (number != std::trunc(number) || number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return int(number);
}

} // namespace

std::optional<TerminalConnection::Size> TerminalConnection::parseSizeFrame(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // One member that is not an integer refuses the whole frame, even beside good "cols" and
    // "rows". Zero and negative sizes do pass.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!integerOf(it.value()))
            return std::nullopt;
    const auto cols = integerOf(object.value(u"cols"));
    const auto rows = integerOf(object.value(u"rows"));
    if (!cols || !rows)
        return std::nullopt;
    return Size{*cols, *rows};
}

QString TerminalConnection::sizeFrame(Size size)
{
    return QStringLiteral("{\"cols\":%1,\"rows\":%2}").arg(size.cols).arg(size.rows);
}

bool TerminalConnection::isTerminalReply(QByteArrayView bytes)
{
    if (bytes.size() < 3 || bytes[0] != '\x1b')
        return false;
    if (bytes[1] == ']')
        return true;
    if (bytes[1] != '[')
        return false;
    const char third = bytes[2];
    const char last = bytes.back();
    // Mouse reports start with '<' or 'M' after the bracket, and three bytes such as ESC [ A are a
    // plain key.
    if (third == '<' || third == 'M' || bytes.size() <= 3)
        return false;
    // Keys can also be sent ending in 'u', as in ESC [ 97 u; a reply with that ending has '?'
    // first.
    if (last == 'u' && third != '?')
        return false;
    // Between the bracket and the last byte only parameter bytes and '$' may stand, so ESC [ 24;80
    // R passes, while a bracketed paste fails at the '~' of its opening mark.
    for (qsizetype i = 2; i < bytes.size() - 1; ++i) {
        const char c = bytes[i];
        if (c != '$' && (c < 0x30 || c > 0x3F))
            return false;
    }
    return QByteArrayView("Rcnuyt").contains(last);
}

} // namespace corvane
