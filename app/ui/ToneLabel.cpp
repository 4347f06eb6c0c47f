#include "ui/ToneLabel.h"

#include "ui/Painting.h"

#include <QEvent>

namespace corvane {

ToneLabel::ToneLabel(const QString &text, qreal pointSize, QFont::Weight weight, std::optional<AdaptiveColor> tone,
                     QWidget *parent)
    : QLabel(parent), m_tone(std::move(tone))
{
    // Runner and agent text reaches labels too: never read it as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Painting::font(pointSize, weight));
    applyTone();
}

void ToneLabel::setTone(std::optional<AdaptiveColor> tone)
{
    m_tone = std::move(tone);
    applyTone();
}

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTone();
}

void ToneLabel::applyTone()
{
    QPalette p = palette();
    const QColor color = m_tone ? m_tone->resolve(isDark(p)) : p.color(QPalette::Text);
    if (p.color(QPalette::WindowText) == color)
        return;
    p.setColor(QPalette::WindowText, color);
    // Setting the palette sends a PaletteChange; the equality test above ends it.
    setPalette(p);
}

} // namespace corvane
