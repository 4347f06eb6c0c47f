/*
 * Paints the two fixed-size buttons that a project's look is chosen with: a rounded tile holding a
 * picture, symbol or text, and a colour disc. Both take their content and chosen state once, in
 * the constructor, so a changed choice needs a new widget; only the tile's extra ring can be
 * switched later, through setRinged.
 */
#include "sidebar/LookTiles.h"

#include "sidebar/SidebarPaint.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

LookTile::LookTile(Content content, bool chosen, QWidget *parent)
    : HoverButton(parent), m_content(std::move(content)), m_chosen(chosen)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(30, 30);
}

void LookTile::setRinged(bool ringed)
{
    m_ringed = ringed;
    update();
}

void LookTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Painting::enabledOpacity(this));
    const QRectF box = QRectF(rect());
    const QColor ink = SidebarPaint::accentInk(this);
    QColor fill = m_chosen ? ink : BUI::soft.resolve(this);
    // setAlphaF replaces the alpha the colour came with. A chosen tile keeps its 0.16 tint under
    // the pointer; only an unchosen one answers to hovering.
    fill.setAlphaF(m_chosen ? 0.16 : (hovering() ? 1.0 : 0.6));
    painter.fillPath(Painting::rounded(box, Radius::md), fill);
    if (m_chosen || m_ringed)
        Painting::strokeInside(painter, box, Radius::md, ink, 2);
    const QColor content = m_chosen ? ink : SidebarPaint::primary(this);
    // One kind of content is drawn: a picture wins over a symbol, and a symbol over text.
    if (!m_content.image.isNull()) {
        const QRectF inside = box.adjusted(3, 3, -3, -3);
        // The picture keeps its proportions and is centred: in the 24 by 24 inner box, a 100 by 50
        // image becomes 24 by 12 and starts at (3, 9).
        const QSizeF fitted = m_content.image.size().scaled(inside.size().toSize(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(inside.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted),
                          m_content.image);
    } else if (!m_content.symbol.isEmpty()) {
        SidebarPaint::icon(painter, m_content.symbol, m_content.size, content, box);
    } else {
        painter.setFont(Painting::font(m_content.size, QFont::Bold));
        painter.setPen(content);
        painter.drawText(box, Qt::AlignCenter, m_content.text);
    }
}

Swatch::Swatch(QColor color, bool chosen, QString symbol, QWidget *parent)
    : HoverButton(parent), m_color(std::move(color)), m_chosen(chosen), m_symbol(std::move(symbol))
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(28, 28);
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Painting::enabledOpacity(this));
    const QRectF outer = QRectF(rect());
    // The 3.5 left free on each side is the room for the ring, so choosing a swatch never changes
    // the size of its disc.
    const QRectF disc = outer.adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Painting::softGradient(disc, m_color));
    painter.drawEllipse(disc);
    if (!m_symbol.isEmpty())
        SidebarPaint::icon(painter, m_symbol, 10, Qt::white, disc);
    if (m_chosen)
        Painting::strokeInside(painter, outer, outer.width() / 2, SidebarPaint::accentInk(this), 2);
}

} // namespace corvane
