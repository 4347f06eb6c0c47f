/*
 * Checks a terminal view on its own, without showing a window: configure must set the font, the
 * colours and the Meta key, and must fit the grid to the frame given at construction. The last
 * test builds no view and reads the card's font size from the shared defaults. Those defaults
 * belong to the whole process, so that test removes its key both before and after.
 */
#include "card/CorvaneTerminal.h"

#include "platform/Defaults.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace corvane;

TEST(CorvaneTerminal, ConfigureSetsFontColoursPaletteAndMeta)
{
    CorvaneTerminal view;
    QList<QByteArray> sent;
    QObject::connect(&view, &CorvaneTerminal::bytesToSend, [&](const QByteArray &b) { sent << b; });
    // Configured twice so that the later size has to replace the earlier one: 11 points must
    // remain, not 20.
    view.configure(20);
    view.configure(11);
    EXPECT_EQ(view.terminalFont().pointSizeF(), 11);
    // Monospaced by its glyphs: some monospace fonts do not declare themselves fixed pitch.
    const QFontMetrics metrics(view.terminalFont());
    for (const QChar glyph : QStringLiteral("iWm0._"))
        EXPECT_EQ(metrics.horizontalAdvance(glyph), metrics.horizontalAdvance(u'M')) << glyph.toLatin1();
    EXPECT_EQ(view.termPalette().background, qRgb(10, 10, 10));
    EXPECT_EQ(view.termPalette().foreground, qRgb(233, 235, 240));
    EXPECT_EQ(view.termPalette().cursor, qRgb(142, 197, 255));
    EXPECT_EQ(view.termPalette().indexed[4], qRgb(0x7E, 0xA6, 0xFF));
    EXPECT_EQ(view.termPalette().indexed[15], qRgb(0xF3, 0xF4, 0xF6));
    EXPECT_EQ(CorvaneTerminal::selectionColor.alpha(), 140);

    QKeyEvent altB(QEvent::KeyPress, Qt::Key_B, Qt::AltModifier, "b");
    QApplication::sendEvent(&view, &altB);
    // Alt+B goes out as escape and then the letter. The literal is in two pieces because b is a
    // hex digit, and "\x1bb" would be read as one escape.
    EXPECT_EQ(sent,
              QList<QByteArray>{"\x1b"
                                "b"});
}

TEST(CorvaneTerminal, FirstGridComesFromTheGivenFrame)
{
    CorvaneTerminal view(QSize(600, 180));
    view.configure(12);
    const QSize cell = view.cellSize();
    // Configuring refits the grid to the frame with the new font.
    EXPECT_EQ(view.columns(), (600 - 2 * CorvaneTerminal::kPadding) / cell.width());
    // Padding comes off both edges, and the integer division drops a partial row.
    EXPECT_EQ(view.rows(), (180 - 2 * CorvaneTerminal::kPadding) / cell.height());
}

TEST(CorvaneTerminal, CardFontSizeReadsTheSetting)
{
    auto &defaults = platform::Defaults::shared();
    defaults.remove(QStringLiteral("terminalFontSize"));
    EXPECT_EQ(CorvaneTerminal::cardFontSize(), 13);
    defaults.setNumber(QStringLiteral("terminalFontSize"), 17);
    EXPECT_EQ(CorvaneTerminal::cardFontSize(), 17);
    // Text that is no number counts as no setting, so the size falls back to 13.
    defaults.setString(QStringLiteral("terminalFontSize"), QStringLiteral("big"));
    EXPECT_EQ(CorvaneTerminal::cardFontSize(), 13);
    defaults.remove(QStringLiteral("terminalFontSize"));
}
