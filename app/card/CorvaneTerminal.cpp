/*
 * Sizes a terminal view and gives it the application's look in two steps: the constructor sets
 * only the frame and grid, so font and colours wait for a call to configure.
 */
#include "card/CorvaneTerminal.h"

#include "platform/Defaults.h"
#include "ui/Theme.h"

#include <QFontDatabase>

#include <cmath>

namespace corvane {

const QColor CorvaneTerminal::caretColor = QColor(142, 197, 255);
// Alpha is 0.55 * 255 = 140.25, rounded to 140, which keeps the selection translucent.
const QColor CorvaneTerminal::selectionColor = QColor(45, 91, 255, qRound(0.55 * 255));

CorvaneTerminal::CorvaneTerminal(QSize frame, QWidget *parent) : TermView(parent)
{
    resize(frame);
    // Reads the size just set, so the resize must come first.
    fitToFrame();
}

void CorvaneTerminal::configure(double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Desktops without a configured fixed font still get a monospaced one.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(size);
    font.setWeight(QFont::Normal);
    setTerminalFont(font);
    // The terminal stays dark in both appearances.
    setColors(Theme::terminal.dark, Theme::terminalInk.dark, caretColor, selectionColor);
    std::array<QColor, 16> ansi;
    // The bound comes from the local array, so Theme::ansi must hold at least 16 entries.
    for (size_t i = 0; i < ansi.size(); ++i)
        ansi[i] = QColor::fromRgb(Theme::ansi[i]);
    setAnsiPalette(ansi);
    setAltIsMeta(true);
}

double CorvaneTerminal::cardFontSize()
{
    const double size = platform::Defaults::shared().number(QStringLiteral("terminalFontSize"), kDefaultCardFontSize);
    // NaN, infinite, zero and negative settings fall back to 13, because QFont::setPointSizeF
    // needs a size above zero.
    return std::isfinite(size) && size > 0 ? size : kDefaultCardFontSize;
}

} // namespace corvane
