/*
 * Holds the colour tables for both appearances and builds the application's palettes from them.
 * isDark picks the side from a palette's window colour, while ring() and TileLook::appearance()
 * read the current setting on each call. The tables are globals initialised from top to bottom, so
 * an entry that copies another one, or uses pureWhite, has to stand below it.
 */
#include "ui/Theme.h"

#include "store/StoredChoice.h"

#include "platform/Defaults.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/HexColor.h"

#include <QWidget>

namespace corvane {

namespace {

QColor black(float alpha)
{
    return QColor::fromRgbF(0, 0, 0, alpha);
}
QColor white(float alpha)
{
    return QColor::fromRgbF(1, 1, 1, alpha);
}

const QColor pureWhite = rgb(0xFFFFFF);

AdaptiveColor pair(quint32 light, quint32 dark)
{
    return {rgb(light), rgb(dark)};
}
// For a colour that already carries an alpha, which pair() cannot take because it builds both
// sides from plain hex values.
AdaptiveColor same(QColor color)
{
    return {color, color};
}

} // namespace

QColor AdaptiveColor::resolve(const QWidget *widget) const
{
    return resolve(isDark(widget));
}

bool isDark(const QPalette &palette)
{
    // QColor's lightness is the mean of the largest and smallest channel, so the palettes built
    // below give 23 for #171717, which is dark, and 247 for #F7F7F7, which is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

bool isDark(const QWidget *widget)
{
    // Without a widget the answer is light, so resolving a colour for a null widget is allowed.
    return widget && isDark(widget->palette());
}

namespace BUI {
const AdaptiveColor window{pureWhite, rgb(0x121212)};
const AdaptiveColor sheet{pureWhite, rgb(0x171717)};
const AdaptiveColor well = pair(0xF7F7F7, 0x121212);
const AdaptiveColor rail = pair(0xF7F7F7, 0x171717);
const AdaptiveColor group = pair(0xF7F7F7, 0x171717);
const AdaptiveColor soft = pair(0xEBEBEB, 0x262626);
const AdaptiveColor softHover = pair(0xD4D4D4, 0x333333);
const AdaptiveColor raised{pureWhite, rgb(0x262626)};
const AdaptiveColor selected = pair(0xEBEBEB, 0x2A2A2A);
const AdaptiveColor thumb{pureWhite, rgb(0x404040)};
const AdaptiveColor line = pair(0xEBEBEB, 0x262626);
const AdaptiveColor lineStrong = pair(0xD4D4D4, 0x404040);
const AdaptiveColor text2 = pair(0x525252, 0xA1A1A1);
const AdaptiveColor text3 = pair(0x6B6B6B, 0x8F8F8F);
const AdaptiveColor edge{line.light, lineStrong.dark};
} // namespace BUI

namespace Theme {
const AdaptiveColor luceroInk = pair(0x8A5200, 0xFFC24B);
const AdaptiveColor lucero = luceroInk;
const AdaptiveColor luceroRing = pair(0xB86E00, 0xFFC24B);
const AdaptiveColor goldFill = pair(0xFFC24B, 0xFFC24B);
const AdaptiveColor amber = pair(0x92400E, 0xF59E0B);
const AdaptiveColor ready = pair(0x166534, 0x4ADE80);
const AdaptiveColor fresh = ready;
const AdaptiveColor freshRing = pair(0x16A34A, 0x4ADE80);
const AdaptiveColor freshDot = pair(0x16A34A, 0x4ADE80);
const AdaptiveColor haloFresh = pair(0x22C55E, 0x22C55E);
const AdaptiveColor freshFill = pair(0x4ADE80, 0x4ADE80);
const AdaptiveColor freshInk = pair(0x052E16, 0x052E16);
const AdaptiveColor danger = pair(0xB91C1C, 0xF87171);
const AdaptiveColor boardGround = pair(0xE4E8EF, 0x0C0F16);
const AdaptiveColor board = boardGround;
const AdaptiveColor frame = pair(0xEEF0F4, 0x07080C);
// Black or white at a low alpha instead of a fixed grey, so the mark tints whatever ground it is
// painted on.
const AdaptiveColor dot{black(0.10f), white(0.06f)};
const AdaptiveColor tile = pair(0xF7F7F7, 0x171717);
const AdaptiveColor tileLine{black(0.07f), white(0.09f)};
// The mascot's graphite on a light page, a pale grey on a dark one: the brand mark stands out in both.
const AdaptiveColor markBody = pair(0x272B34, 0xD9DCE3);
const AdaptiveColor haloNeedsYou = pair(0xFFC24B, 0xFFC24B);
// The terminal stays dark in the light appearance too, which is why its ink has the same value on
// both sides and the ansi table has a single set.
const AdaptiveColor terminal = pair(0x0A0A0A, 0x0A0A0A);
const AdaptiveColor terminalInk = pair(0xE9EBF0, 0xE9EBF0);
const AdaptiveColor hairline = same(white(0.09f));

const std::array<quint32, 16> ansi{0x1E2028, 0xFF7B8F, 0x5FE0B5, 0xFFC24B, 0x7EA6FF, 0xC9A7FF, 0x6FD9E8, 0xD0D3DA,
                                   0x6B7080, 0xFF9CAB, 0x8DEFCF, 0xFFD899, 0xA9C4FF, 0xDCC6FF, 0x9CE9F3, 0xF3F4F6};

QColor ring()
{
    return tones(AccentState::shared().accent()).c500;
}
} // namespace Theme

namespace TileLook {
std::optional<Appearance> appearance()
{
    // The comparison is exact and case-sensitive: "Light" or an unknown word gives no appearance,
    // just as an unset choice does if its text is neither of the two.
    const QString look = Stored::tileLook().text(platform::Defaults::shared());
    if (look == u"light")
        return Appearance::light;
    if (look == u"dark")
        return Appearance::dark;
    return std::nullopt;
}
} // namespace TileLook

QColor mixed(const QColor &from, const QColor &to, qreal fraction)
{
    // Both ends are brought to RGB first, since a colour may be stored as HSV or HSL and the
    // channels have to mean the same thing on both sides.
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // An invalid end has no channels to blend, so `from` comes back as it was, even when it is the
    // invalid one.
    if (!a.isValid() || !b.isValid())
        return from;
    // The fraction is not clamped, so callers keep it between 0 and 1. From 0.2 to 0.6 at 0.25 a
    // channel becomes 0.2 + 0.4 * 0.25 = 0.3; alpha is blended the same way.
    auto blend = [fraction](float x, float y) { return x + (y - x) * float(fraction); };
    return QColor::fromRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()), blend(a.blueF(), b.blueF()),
                            blend(a.alphaF(), b.alphaF()));
}

namespace {

QPalette makePalette(bool dark)
{
    const QColor text = dark ? rgb(0xF5F5F5) : rgb(0x171717);
    const QColor secondary = BUI::text2.resolve(dark);
    QPalette p;
    // isDark() reads this role to tell the appearances apart, so the dark value has to stay below
    // a lightness of 128 and the light one at or above it.
    p.setColor(QPalette::Window, dark ? rgb(0x171717) : rgb(0xF7F7F7));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, BUI::window.resolve(dark));
    p.setColor(QPalette::AlternateBase, BUI::well.resolve(dark));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, BUI::soft.resolve(dark));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, pureWhite);
    p.setColor(QPalette::ToolTipBase, BUI::raised.resolve(dark));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, BUI::text3.resolve(dark));
    p.setColor(QPalette::Light, BUI::raised.resolve(dark));
    p.setColor(QPalette::Midlight, BUI::line.resolve(dark));
    p.setColor(QPalette::Mid, BUI::lineStrong.resolve(dark));
    p.setColor(QPalette::Dark, BUI::text3.resolve(dark));
    p.setColor(QPalette::Shadow, black(dark ? 0.6f : 0.2f));
    p.setColor(QPalette::Highlight, rgb(0x2B7FFF));
    p.setColor(QPalette::HighlightedText, pureWhite);
    p.setColor(QPalette::Link, dark ? rgb(0x51A2FF) : rgb(0x1447E6));
    // setColor without a group writes the role for all groups, so the disabled text colours must
    // come after the calls above or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, secondary);
    return p;
}

} // namespace

QPalette lightPalette()
{
    return makePalette(false);
}
QPalette darkPalette()
{
    return makePalette(true);
}

} // namespace corvane
