/*
 * Builds the bytes that answer a program's queries, but sends nothing itself: the caller gets them
 * back. Both answer methods only read the palette and cell size set beforehand, and return an
 * empty optional for a sequence they do not answer.
 */
#include "term/TermReplies.h"

namespace corvane::platform {

namespace {

// The xterm form of a colour in a reply: 16 bits a channel.
QByteArray xtermColor(QRgb rgb)
{
    // Times 257 repeats the byte: 0xFF gives ffff, and 0x0A gives a0a, which the padding makes
    // 0a0a.
    return QByteArray("rgb:") + QByteArray::number(qRed(rgb) * 257, 16).rightJustified(4, '0') + '/'
        + QByteArray::number(qGreen(rgb) * 257, 16).rightJustified(4, '0') + '/'
        + QByteArray::number(qBlue(rgb) * 257, 16).rightJustified(4, '0');
}

} // namespace

void TermReplies::setCellSize(int width, int height)
{
    m_cellWidth = width;
    m_cellHeight = height;
}

std::optional<QList<QByteArray>> TermReplies::answerOsc(std::string_view code, std::string_view rest) const
{
    if (rest == "?" && (code == "10" || code == "11" || code == "12")) {
        const QRgb color = code == "10" ? m_palette.foreground : code == "11" ? m_palette.background : m_palette.cursor;
        return QList<QByteArray>{"\x1b]" + QByteArray(code.data(), qsizetype(code.size())) + ';' + xtermColor(color)
                                 + "\x1b\\"};
    }
    if (code != "4")
        return std::nullopt;
    // Palette queries: "4;index;?" pairs.
    QList<QByteArray> answers;
    const QList<QByteArray> parts = QByteArray(rest.data(), qsizetype(rest.size())).split(';');
    // The bound leaves out a last index with no partner; an unusable pair is skipped without
    // ending the loop, so "1;?;300;?" yields one answer.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        bool ok = false;
        const int index = parts[i].toInt(&ok);
        if (ok && index >= 0 && index < 256 && parts[i + 1] == "?")
            answers << "\x1b]4;" + QByteArray::number(index) + ';' + xtermColor(m_palette.indexed[index]) + "\x1b\\";
    }
    // May be an empty list, which still differs from nullopt.
    return answers;
}

std::optional<QByteArray> TermReplies::answerCsi(std::string_view leader, char command, std::optional<long> first,
                                                 int rows, int cols) const
{
    if (command == 'u' && leader == "?")
        return QByteArray("\x1b[?0u"); // no progressive enhancements
    // `first` has to be checked before the switch dereferences it.
    if (command != 't' || !leader.empty() || !first)
        return std::nullopt;
    switch (*first) {
    case 14:
        // Height goes first: 24 rows and 80 columns of 8 by 16 pixels give "4;384;640t".
        return "\x1b[4;" + QByteArray::number(rows * m_cellHeight) + ';' + QByteArray::number(cols * m_cellWidth) + 't';
    case 16: return "\x1b[6;" + QByteArray::number(m_cellHeight) + ';' + QByteArray::number(m_cellWidth) + 't';
    case 18: return "\x1b[8;" + QByteArray::number(rows) + ';' + QByteArray::number(cols) + 't';
    default: return std::nullopt;
    }
}

} // namespace corvane::platform
