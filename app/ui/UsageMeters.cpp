/*
 * Paints usage, given in percent, as a row of blocks, a ring or a titled bar. The gauges share
 * alarmColor, which gives way to the caller's base colour while there is no alarm, and they take
 * their faint unlit parts from the widget's text colour, so these contrast on light and dark
 * alike. Meter and BlockMeter keep the values they were built with; Meter also reads the time at
 * each painting, so its figure and its fill come from the same moment.
 */
#include "ui/UsageMeters.h"

#include "ui/AccentState.h"
#include "ui/AccountText.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvane {

namespace {

QColor accentInk(const QWidget *widget)
{
    return tones(AccentState::shared().accent()).ink.resolve(widget);
}

} // namespace

QColor UsageMeters::alarmColor(double used, const QColor &base, const QWidget *widget)
{
    switch (AccountText::alarm(used)) {
    case AccountText::Alarm::danger: return Theme::danger.resolve(widget);
    case AccountText::Alarm::warning: return Theme::amber.resolve(widget);
    case AccountText::Alarm::none: break;
    }
    return base;
}

void UsageMeters::paintBlocks(QPainter &painter, const QRectF &rect, double used, int blocks, const QWidget *widget)
{
    if (blocks <= 0)
        return;
    const QColor lit = alarmColor(used, accentInk(widget), widget);
    QColor unlit = widget->palette().color(QPalette::WindowText);
    unlit.setAlphaF(0.09);
    const int on = AccountText::litBlocks(used, blocks);
    // Gaps of 2 lie between blocks but not after the last: 10 blocks over 240 are 22.2 wide and
    // start 24.2 apart, so the last ends at 240.
    const qreal width = (rect.width() - 2.0 * (blocks - 1)) / blocks;
    for (int i = 0; i < blocks; ++i) {
        const QRectF block(rect.left() + i * (width + 2), rect.top(), width, rect.height());
        painter.fillPath(Painting::rounded(block, 1.5), i < on ? lit : unlit);
    }
}

void UsageMeters::paintRing(QPainter &painter, const QRectF &rect, double used, const QWidget *widget)
{
    // Inset by half the pen's width of 2.5, since a stroke runs down the middle of its outline and
    // would otherwise leave the rect.
    const QRectF circle = rect.adjusted(1.25, 1.25, -1.25, -1.25);
    QColor track = widget->palette().color(QPalette::WindowText);
    track.setAlphaF(0.1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, 2.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // Use above 100 stays one full turn; zero, negative and NaN values all fail the comparison and
    // leave the bare track.
    const double fraction = used > 0 ? std::min(used, 100.0) / 100.0 : 0;
    if (fraction <= 0)
        return;
    // A negative span runs clockwise from twelve o'clock: 25 % gives -1440, a quarter turn.
    painter.setPen(QPen(alarmColor(used, BUI::text2.resolve(widget), widget), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run anticlockwise from three o'clock, in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}

Meter::Meter(QString title, std::optional<LimitWindow> window, bool checked, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_window(std::move(window)), m_checked(checked)
{
    setToolTip(AccountText::meterTip(m_window, m_checked, secondsNow()));
    setMinimumHeight(24);
}

qreal Meter::fillWidth(double used, qreal track)
{
    // Written as a negation so that NaN gives no fill too.
    if (!(used > 0))
        return 0;
    // Any use shows at least 3 wide: on a track of 240, 0.5 % would be 1.2 and becomes 3, while
    // 150 % stops at 240.
    return std::max(3.0, track * std::min(used, 100.0) / 100.0);
}

void Meter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double now = secondsNow();
    const double used = AccountText::usedNow(m_window, now);
    const QFont font = Painting::font(11);
    const qreal textY = 7;
    const QString value = AccountText::meterValue(m_window, m_checked, now);
    // The value is measured first and keeps the right edge; the title gets the width left, less a
    // gap of 8.
    const qreal valueWidth = QFontMetricsF(font).horizontalAdvance(value);
    Painting::text(painter, m_title, font, BUI::text2.resolve(this), 0, textY, width() - valueWidth - 8);
    Painting::text(painter, value, font, BUI::text2.resolve(this), width() - valueWidth, textY, valueWidth + 1);
    const QRectF track(0, height() - 4, width(), 4);
    QColor trackColor = palette().color(QPalette::WindowText);
    trackColor.setAlphaF(0.08);
    painter.fillPath(Painting::capsule(track), trackColor);
    const qreal fill = fillWidth(used, track.width());
    if (fill > 0)
        painter.fillPath(Painting::capsule(QRectF(track.topLeft(), QSizeF(fill, 4))),
                         UsageMeters::alarmColor(used, accentInk(this), this));
}

BlockMeter::BlockMeter(double used, int blocks, QWidget *parent) : QWidget(parent), m_used(used), m_blocks(blocks)
{
    setFixedHeight(14);
    // Infinity and NaN are read out as 0, because converting them to an integer is undefined.
    setAccessibleName(QStringLiteral("%1 % usado").arg(qint64(std::isfinite(used) ? std::round(used) : 0)));
}

void BlockMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    UsageMeters::paintBlocks(painter, QRectF(rect()), m_used, m_blocks, this);
}

} // namespace corvane
