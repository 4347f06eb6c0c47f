/*
 * Measures and paints a wrapped text through one layout routine, so the height reported for a
 * width is the height painted at that width. Nothing is cached: each call lays the text out anew
 * in the current font.
 */
#include "ui/WrappedText.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane {

namespace {

// The width a text asks for before its layout narrows it: a note reads best at about this.
constexpr int preferredWidth = 280;

} // namespace

WrappedText::WrappedText(const QString &text, const QFont &font, QWidget *parent) : QWidget(parent), m_text(text)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

qreal WrappedText::layOut(QTextLayout &layout, qreal width) const
{
    // A layout breaks lines at the line separator only.
    QString text = m_text;
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    // A line's height leaves out the font's leading by default, so it is added between lines and
    // taken off after the last: three lines of 14 with a leading of 2 take 46.
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height() + leading;
    }
    layout.endLayout();
    return height - leading;
}

int WrappedText::heightForWidth(int width) const
{
    QTextLayout layout;
    // Rounded up, so that a fraction of a pixel does not cut the last line.
    return int(std::ceil(layOut(layout, width)));
}

QSize WrappedText::sizeHint() const
{
    // Short texts ask for their own width, rounded up with a pixel to spare: 120.4 gives 122.
    const int width = std::min(preferredWidth, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1);
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const
{
    return {QFontMetrics(font()).averageCharWidth(), QFontMetrics(font()).height()};
}

void WrappedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout;
    layOut(layout, width());
    layout.draw(&painter, QPointF());
}

} // namespace corvane
