/*
 * Paints a capsule button itself and reports presses through `onPress` as soon as the mouse button
 * or key goes down. The width comes from the font's measure of the label, in unscaled points, and
 * both the size hint and the painting use that measure. Zoom changes the painting alone: the owner
 * must also give the widget its zoomed geometry, which `paintEvent` divides back into points.
 */
#include "card/QuickChip.h"

#include "ui/FocusMark.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Surface.h"
#include "ui/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>

#include <cmath>

namespace corvane {

namespace {

constexpr int kPadding = 10;
constexpr int kChipIconSide = 13;
constexpr int kIconRoom = 17; // the icon and its gap before the label

QFont chipFont(bool code)
{
    if (!code)
        return Painting::font(13, QFont::Medium);
    // Sized in pixels, so the label's measure does not depend on the screen's DPI.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::Medium);
    return mono;
}

} // namespace

QuickChip::QuickChip(const QString &title, const std::optional<QString> &symbol, bool code, const QString &help,
                     QWidget *parent)
    : HoverButton(parent), m_symbol(symbol)
{
    setText(title);
    setFont(chipFont(code));
    setToolTip(help);
    setAccessibleName(title);
    setAccessibleDescription(help);
    setCursor(Qt::PointingHandCursor);
    const bool tabReachesAll = QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls;
    // Neither policy takes focus on a click, so pressing a chip leaves the keyboard focus where it
    // was.
    setFocusPolicy(tabReachesAll ? Qt::TabFocus : Qt::NoFocus);
    FocusMark::setShape(this, {FocusMark::capsule, {}});
    resize(sizeHint());
}

int QuickChip::labelWidth() const
{
    // Rounded up, 41.2 to 42, so the label's rectangle is never narrower than its text.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
}

QSize QuickChip::sizeHint() const
{
    // A 42-point label gives 62 by 28, or 79 by 28 with a symbol.
    return {labelWidth() + (m_symbol ? kIconRoom : 0) + 2 * kPadding, kHeight};
}

void QuickChip::setZoom(qreal zoom)
{
    // Zero or less is refused because painting divides by the zoom.
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    update();
}

void QuickChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoom, m_zoom);
    const bool dark = isDark(this);
    const QColor ink = hovering() ? palette().color(QPalette::WindowText) : BUI::text2.resolve(dark);
    // Back to points: at zoom 2, a widget of 158 by 56 pixels is a body of 79 by 28.
    const QRectF body(QPointF(), QSizeF(size()) / m_zoom);
    painter.fillPath(Painting::capsule(body), (hovering() ? Surface::hover : Surface::sunk).resolve(dark));
    qreal x = kPadding;
    if (m_symbol) {
        // Asked for at the final density, 3 for a device ratio of 2 at zoom 1.5, so enlarging does
        // not blur it.
        const QPixmap icon = Icons::pixmap(*m_symbol, kChipIconSide, ink, devicePixelRatioF() * m_zoom);
        painter.drawPixmap(QPointF(x, (body.height() - kChipIconSide) / 2), icon);
        x += kIconRoom;
    }
    painter.setPen(ink);
    painter.setFont(font());
    const int textHeight = QFontMetrics(font()).height();
    painter.drawText(QRectF(x, qRound((body.height() - textHeight) / 2), labelWidth(), textHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void QuickChip::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press does not travel on to the card underneath.
    event->accept();
    if (onPress)
        onPress();
}

void QuickChip::mouseReleaseEvent(QMouseEvent *event)
{
    // The press has already acted; the release is only kept from the parent.
    event->accept();
}

void QuickChip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (onPress)
            onPress();
        return;
    }
    HoverButton::keyPressEvent(event);
}

} // namespace corvane
