#include "ui/CentredParagraph.h"

#include <QtMath>

#include <algorithm>

namespace corvane {

CentredParagraph::CentredParagraph(const QString &text, int widest, qreal pointSize, QFont::Weight weight,
                                   std::optional<AdaptiveColor> tone, QWidget *parent)
    : ToneLabel(text, pointSize, weight, std::move(tone), parent), m_widest(widest)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
}

int CentredParagraph::textWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QStringView line : QStringView(text()).split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
    const QMargins margins = contentsMargins();
    return std::min(qCeil(widest) + 1 + margins.left() + margins.right(), m_widest);
}

int CentredParagraph::heightForWidth(int width) const
{
    // A layout that centres the paragraph asks for the height at the column's width, and then
    // shows it no wider than its text.
    return ToneLabel::heightForWidth(std::min(width, textWidth()));
}

QSize CentredParagraph::sizeHint() const
{
    const int width = textWidth();
    return {width, heightForWidth(width)};
}

QSize CentredParagraph::minimumSizeHint() const
{
    // Qt would wrap a short text at a fraction of its line.
    return sizeHint();
}

} // namespace corvane
