#include "ui/LineLimitLabel.h"

#include "ui/Painting.h"

namespace corvane {

LineLimitLabel::LineLimitLabel(int lines, qreal pointSize, QFont::Weight weight, std::optional<AdaptiveColor> tone,
                               QWidget *parent)
    : ToneLabel({}, pointSize, weight, std::move(tone), parent), m_lines(lines)
{
    // The lines are broken here, at the width given: the label's own wrapping would ask for more.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void LineLimitLabel::setFullText(const QString &text)
{
    m_text = text;
    wrap();
}

void LineLimitLabel::resizeEvent(QResizeEvent *event)
{
    ToneLabel::resizeEvent(event);
    wrap();
}

void LineLimitLabel::wrap()
{
    const QString shown = m_text.isEmpty()
        ? QString()
        : Painting::wrapped(m_text, font(), contentsRect().width(), m_lines).join(u'\n');
    if (shown != text())
        setText(shown);
}

} // namespace corvane
