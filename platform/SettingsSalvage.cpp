#include "platform/SettingsSalvage.h"

#include <QStringDecoder>

#include <algorithm>

namespace corvane::platform {

namespace {

bool hasControlCharacter(QByteArrayView line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x20 && c != '\t'; });
}

bool isUtf8(QByteArrayView line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder notes an invalid sequence as it decodes.
    const QString text = utf8(line);
    return !utf8.hasError();
}

// Every quote closes and a final backslash escapes nothing, so the value ends with its line.
bool endsWithItsLine(QByteArrayView value)
{
    bool quoted = false;
    bool escaped = false;
    for (const char c : value) {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            quoted = !quoted;
    }
    return !quoted && !escaped;
}

bool isSound(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return true;
    if (hasControlCharacter(line) || !isUtf8(line))
        return false;
    if (trimmed.startsWith('['))
        return trimmed.indexOf(']') == trimmed.size() - 1;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return false;
    // Keys are written percent-encoded: a quote or a backslash in one is damage.
    const QByteArrayView key = line.first(equals).trimmed();
    return !key.isEmpty() && !key.contains('"') && !key.contains('\\') && endsWithItsLine(line.sliced(equals + 1));
}

} // namespace

SettingsSalvage SettingsSalvage::of(QByteArrayView file)
{
    SettingsSalvage salvage;
    for (qsizetype start = 0; start < file.size();) {
        qsizetype end = file.indexOf('\n', start);
        if (end < 0)
            end = file.size();
        const QByteArrayView line = file.sliced(start, end - start);
        if (isSound(line))
            salvage.readable.append(line).append('\n');
        else
            ++salvage.damagedLines;
        start = end + 1;
    }
    return salvage;
}

} // namespace corvane::platform
