#include "card/RenameField.h"

#include "card/CardGeometry.h"
#include "ui/Painting.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

// The header draws the name from its frame's left edge; the field starts 4 points before it.
constexpr qreal kTextInset = 4;
// What a line edit keeps between its edge and its text of its own, in pixels.
constexpr qreal kLineEditMargin = 2;
constexpr qreal kRadius = 6;

} // namespace

RenameField::RenameField(const QString &name, QWidget *parent) : FormLineField(name, parent)
{
    setObjectName(QStringLiteral("renameField"));
    setFrame(false);
    setPlaceholderText(tr("Nombre"));
    // Its rounded ground is its own; the texts keep the card's colours, which a style sheet
    // would replace with the application's.
    m_ground = palette().color(QPalette::Base);
    m_ground.setAlphaF(0.9);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
}

void RenameField::place(const QRectF &points, qreal zoom)
{
    if (zoom != m_zoom && zoom > 0) {
        m_zoom = zoom;
        // Fractional sizes, as the header's painter draws the name at any zoom: a whole pixel
        // size would make the text wider or narrower than the name by up to a pixel a letter.
        QFont font = Painting::font(kFontSize, QFont::DemiBold);
        font.setPointSizeF(kFontSize * zoom * 72 / logicalDpiY());
        setFont(font);
        const int inset = qRound(std::max(0.0, kTextInset * zoom - kLineEditMargin));
        setTextMargins(inset, 0, inset, 0);
        update();
    }
    setGeometry(CardGeometry::zoomed(points, zoom));
}

void RenameField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(QRectF(rect()), kRadius * m_zoom), m_ground);
    }
    FormLineField::paintEvent(event);
}

} // namespace corvane
