/*
 * Lets the user pick the window's appearance and the look of the cards, writing each choice to the
 * stored defaults at once. The window's picker also applies its choice to the shared look, while a
 * tile only stores its own and has its sibling tiles repaint. Tiles hold no selected flag: each
 * reads the stored value whenever it paints or measures its caption, so the store has to be
 * written before the repaint is asked for.
 */
#include "overview/AppearancePopover.h"

#include "store/StoredChoice.h"

#include "overview/OverlayPainting.h"
#include "platform/Defaults.h"
#include "ui/AccentState.h"
#include "ui/HandCursor.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/PillPicker.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Fixed colours, not theme ones: a swatch previews its own look whatever the window's is.
struct SwatchPalette {
    QColor ground, bar, line;
};
const SwatchPalette lightSwatch{QColor(245, 246, 248), QColor(185, 191, 203), QColor(221, 225, 232)};
const SwatchPalette darkSwatch{QColor(23, 23, 23), QColor(82, 82, 82), QColor(38, 38, 38)};

// Draws a title bar over two lines of text, each step down being a bar's height plus a gap of 6.
// The last bar ends 34 below the top, well inside the 58 high preview.
void paintMiniCard(QPainter &painter, const QRectF &area, const SwatchPalette &colors)
{
    painter.fillRect(area, colors.ground);
    const qreal x = area.left() + 8;
    qreal y = area.top() + 8;
    painter.fillPath(Painting::capsule(QRectF(x, y, 40, 6)), colors.bar);
    y += 6 + 6;
    painter.fillPath(Painting::capsule(QRectF(x, y, 64, 4)), colors.line);
    y += 4 + 6;
    painter.fillPath(Painting::capsule(QRectF(x, y, 50, 4)), colors.line);
}

// Its colour follows the look, so the popover reads right while the window turns light or dark.
ToneLabel *text(const QString &value, qreal size, QFont::Weight weight, bool secondary, QWidget *parent)
{
    return new ToneLabel(value, size, weight, secondary ? std::optional(BUI::text2) : std::nullopt, parent);
}

} // namespace

TileSwatch::TileSwatch(QString look, QString title, platform::Defaults &defaults, QWidget *parent)
    : QWidget(parent), m_look(std::move(look)), m_title(std::move(title)), m_defaults(defaults)
{
    // Preview, gap and caption, the same 58, 7 and 18 that `paintEvent()` lays out; change them
    // together.
    setMinimumHeight(58 + 7 + 18);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_title);
    // The ring round the selected tile is drawn in the accent colour, so a new accent needs a
    // repaint.
    connect(&AccentState::shared(), &AccentState::accentChanged, this, qOverload<>(&QWidget::update));
}

bool TileSwatch::selected() const
{
    return Stored::tileLook().text(m_defaults) == m_look;
}

// The selected caption is bolder and so wider, which is why the scale is measured from this font
// at each paint.
QFont TileSwatch::captionFont() const
{
    return Painting::font(12, selected() ? QFont::DemiBold : QFont::Normal);
}

qreal TileSwatch::captionScale() const
{
    // 80 %, not 85: the interface's font runs a little wider than the one these sizes were
    // chosen for, and the longest caption would still be cut at 85 %.
    return OverlayPainting::fitScale(captionFont(), m_title, width(), 0.8);
}

void TileSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = this->selected();
    // Centred across the tile: one 94 wide leaves 3 on each side of the 88 wide preview.
    const QRectF preview((width() - 88) / 2.0, 0, 88, 58);
    const QPainterPath shape = Painting::rounded(preview, 10);
    // The clips below hold only until the matching restore; left in place, they would cut off the
    // caption, which lies outside the preview.
    painter.save();
    painter.setClipPath(shape);
    if (m_look == u"dark") {
        paintMiniCard(painter, preview, darkSwatch);
    } else {
        paintMiniCard(painter, preview, lightSwatch);
        // Neither dark nor light means the look that follows the window: the light card is already
        // down, and the dark one goes over half of it.
        if (m_look != u"light") {
            // The lower right half, below the diagonal from the top right corner.
            QPainterPath half;
            half.moveTo(preview.topRight());
            half.lineTo(preview.bottomRight());
            half.lineTo(preview.bottomLeft());
            half.closeSubpath();
            // Intersecting keeps the rounded corners of the clip set before; replacing it would
            // let the dark half fill the bottom right corner squarely.
            painter.setClipPath(half, Qt::IntersectClip);
            paintMiniCard(painter, preview, darkSwatch);
        }
    }
    painter.restore();
    const QColor primary = palette().color(QPalette::WindowText);
    QColor ring = primary;
    ring.setAlphaF(0.12);
    if (selected)
        Painting::strokeInside(painter, preview, 10, tones(AccentState::shared().accent()).ink.resolve(this), 2.5);
    else
        Painting::strokeInside(painter, preview, 10, ring, 1);
    const QFont font = captionFont();
    painter.setFont(font);
    painter.setPen(selected ? primary : BUI::text2.resolve(this));
    // Shrunk about the caption's top centre, so it stays 7 below the preview.
    const qreal scale = captionScale();
    painter.translate(width() / 2.0, preview.bottom() + 7);
    painter.scale(scale, scale);
    // The width in the painter's scaled units: at a scale of 0.8, a 100 wide tile has room for 125
    // units, which shrink back to 100. Text still wider than that is elided.
    const qreal room = width() / scale;
    painter.drawText(QRectF(-room / 2, 0, room, 18), Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, room));
}

void TileSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the tile cancels the choice.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    m_defaults.setString(Stored::tileLook().key, m_look);
    // The search from the parent finds this tile too, so one pass draws the new ring and clears
    // the old one.
    for (QWidget *sibling : parentWidget()->findChildren<TileSwatch *>())
        sibling->update();
}

AppearancePopover::AppearancePopover(platform::Defaults &defaults, QWidget *parent)
    : Popover(parent), m_defaults(defaults)
{
    setObjectName(QStringLiteral("appearancePopover"));
    setFixedWidth(330);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(text(tr("Apariencia"), 15, QFont::DemiBold, false, this));
    QLabel *window = text(tr("Ventana"), 12, QFont::DemiBold, true, this);
    window->setContentsMargins(0, 2, 0, 0);
    column->addWidget(window);
    m_window = new PillPicker({{QStringLiteral("system"), tr("Sistema")},
                               {QStringLiteral("light"), tr("Clara")},
                               {QStringLiteral("dark"), tr("Oscura")}},
                              this);
    m_window->setSelection(Stored::appearance().text(defaults));
    connect(m_window, &PillPicker::activated, this, [this](const QVariant &value) {
        // The picker is given its new selection here, in the handler, before the choice is stored
        // and applied.
        m_window->setSelection(value);
        m_defaults.setString(Stored::appearance().key, value.toString());
        Look::shared().apply(Look::choiceFrom(value.toString()));
    });
    column->addWidget(m_window);
    QLabel *cards = text(tr("Tarjetas"), 12, QFont::DemiBold, true, this);
    cards->setContentsMargins(0, 6, 0, 0);
    column->addWidget(cards);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The first of each pair is both the value stored and the one `TileSwatch` compares when it
    // paints, so the two places must agree. `auto` matches neither name tested there and gets the
    // split preview.
    const std::pair<QString, QString> looks[] = {{QStringLiteral("auto"), tr("Como la ventana")},
                                                 {QStringLiteral("light"), tr("Claras")},
                                                 {QStringLiteral("dark"), tr("Oscuras")}};
    for (const auto &[look, title] : looks) {
        auto *swatch = new TileSwatch(look, title, defaults, this);
        m_swatches.append(swatch);
        row->addWidget(swatch, 1);
    }
    column->addLayout(row);
    QLabel *note = text(tr("Las terminales siempre se ven oscuras. También está en Ajustes."), 12, QFont::Normal, true,
                        this);
    // The popover's width is fixed, so the long note has to wrap to fit.
    note->setWordWrap(true);
    note->setContentsMargins(0, 2, 0, 0);
    column->addWidget(note);
}

} // namespace corvane
