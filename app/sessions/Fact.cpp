/*
 * Lays a small label over a value in a framed tile, and can keep that value up to date. Both texts
 * live in the child labels, which the getters read back, so the tile holds no copy of its own.
 */
#include "sessions/Fact.h"

#include "ui/CutLabel.h"
#include "ui/LiveText.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

Fact::Fact(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::mdPlus, Space::md, Space::mdPlus, Space::md);
    column->setSpacing(1);
    m_label = new ToneLabel(label, TextSize::micro, QFont::Normal, BUI::text3);
    m_value = new CutLabel(value, TextSize::body, QFont::Medium);
    column->addWidget(m_label);
    column->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString Fact::label() const
{
    return m_label->text();
}

QString Fact::value() const
{
    // The whole value, even when the tile shows it cut.
    return m_value->fullText();
}

void Fact::follow(std::function<QString()> value)
{
    // Each call adds another LiveText writing to the same label, so one call per tile is enough.
    new LiveText(m_value, std::move(value), [this](const QString &now) { m_value->setFullText(now); });
}

void Fact::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Painting::rounded(box, Radius::lg), BUI::raised.resolve(this));
    // Drawn inside the box, since a line centred on the edge would lose its outer half to
    // clipping.
    Painting::strokeInside(painter, box, Radius::lg, BUI::line.resolve(this), 1);
}

} // namespace corvane
