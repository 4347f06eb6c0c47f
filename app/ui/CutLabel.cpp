/*
 * Keeps the whole text in m_full and gives the base label only a version cut to the current width,
 * made anew on resize or when text or mode changes.
 */
#include "ui/CutLabel.h"

#include "ui/Painting.h"

#include <QResizeEvent>

namespace corvane {

CutLabel::CutLabel(const QString &text, qreal pointSize, QFont::Weight weight, std::optional<AdaptiveColor> tone,
                   QWidget *parent)
    : ToneLabel(text, pointSize, weight, std::move(tone), parent), m_full(text)
{
    setMinimumWidth(0);
    // Ignored keeps the text's own width out of the layout's reckoning.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CutLabel::setFullText(const QString &text)
{
    if (text == m_full)
        return;
    m_full = text;
    cut();
}

void CutLabel::setCutAt(Qt::TextElideMode mode)
{
    m_mode = mode;
    cut();
}

void CutLabel::resizeEvent(QResizeEvent *event)
{
    ToneLabel::resizeEvent(event);
    cut();
}

void CutLabel::cut()
{
    setText(Painting::oneLine(m_full, font(), contentsRect().width(), m_mode));
}

} // namespace corvane
