/*
 * Reduces a list of agents to a sorted copy, a count of fresh results and the looks of the first
 * few dots, all worked out once on construction. Measuring, painting and the spoken summary then
 * read only that stored state, so a change in the agents or in the unseen set needs a new object.
 * Painting starts from the measured width, which is why both walk through the same items in the
 * same order: count, dots, overflow.
 */
#include "ui/StatusDots.h"

#include "link/Plural.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace corvane {

namespace {

constexpr qreal dotSize = 7;
constexpr qreal dotSpacing = Space::xs;
// After the count of new results, besides the spacing.
constexpr qreal freshTrailing = 1;

QFont countFont()
{
    return Painting::font(TextSize::micro, QFont::DemiBold);
}

// These two states keep their own rank and colour even when the result is unseen, so they are left
// out of the fresh count.
bool waitsOrFailed(const Agent &agent)
{
    return agent.status == Status::needsYou || agent.status == Status::error;
}

} // namespace

// The fresh count reads `m_shown`, which works because `m_shown` is declared before `m_fresh` in
// the class and so is initialised first. A negative limit becomes 0: no dots, and every shown
// agent goes into the overflow.
StatusDots::StatusDots(const QList<Agent> &agents, int limit, const QSet<QString> &unseen)
    : m_shown(shown(agents, unseen)), m_fresh(freshCount(m_shown, unseen)), m_limit(std::max(limit, 0))
{
    for (qsizetype i = 0; i < std::min<qsizetype>(m_shown.size(), m_limit); ++i)
        m_looks.append(look(m_shown[i], unseen));
}

// Lower ranks are drawn first. The unseen test sits between the two switches so that it overrides
// working, idle and stopped but not waiting or failed: an unseen agent in `error` ranks 1, an
// unseen one in `working` ranks 2 rather than 3.
int StatusDots::rank(const Agent &agent, const QSet<QString> &unseen)
{
    switch (agent.status) {
    case Status::needsYou: return 0;
    case Status::error: return 1;
    default: break;
    }
    if (unseen.contains(agent.id))
        return 2;
    switch (agent.status) {
    case Status::starting:
    case Status::working: return 3;
    case Status::ready:
    case Status::running: return 4;
    default: return 5;
    }
}

// Tests in the same order as `rank`, so that dots of one look stand together in the row. A new
// status has to be placed in both.
StatusDots::Look StatusDots::look(const Agent &agent, const QSet<QString> &unseen)
{
    switch (agent.status) {
    case Status::needsYou: return Look::lucero;
    case Status::error: return Look::danger;
    default: break;
    }
    if (unseen.contains(agent.id))
        return Look::fresh;
    switch (agent.status) {
    case Status::starting:
    case Status::working: return Look::accent;
    case Status::ready:
    case Status::running: return Look::hollow;
    default: return Look::faint;
    }
}

QList<Agent> StatusDots::shown(const QList<Agent> &agents, const QSet<QString> &unseen)
{
    QList<Agent> out;
    std::copy_if(agents.begin(), agents.end(), std::back_inserter(out),
                 [](const Agent &agent) { return agent.kind != Agent::Kind::shell; });
    // Stable, so agents of equal rank keep the order the caller gave them and dots don't swap
    // places between one build and the next.
    std::stable_sort(out.begin(), out.end(),
                     [&](const Agent &a, const Agent &b) { return rank(a, unseen) < rank(b, unseen); });
    return out;
}

// Expects the list `shown` returns, with shells already gone; it does not filter them itself. The
// result equals the number of agents at rank 2.
int StatusDots::freshCount(const QList<Agent> &shown, const QSet<QString> &unseen)
{
    return int(std::count_if(shown.begin(), shown.end(),
                             [&](const Agent &agent) { return unseen.contains(agent.id) && !waitsOrFailed(agent); }));
}

// The parts can overlap: an agent that is working again while its last result is unseen counts
// both as fresh and as working. Failed agents add to the total only.
QString StatusDots::label(const QList<Agent> &shown, int fresh)
{
    const int waiting = int(
        std::count_if(shown.begin(), shown.end(), [](const Agent &agent) { return agent.status == Status::needsYou; }));
    const int working = int(std::count_if(shown.begin(), shown.end(), [](const Agent &agent) {
        return agent.status == Status::starting || agent.status == Status::working;
    }));
    QStringList parts{Plural::agents(shown.size())};
    if (waiting > 0)
        parts << Plural::waiting(waiting);
    if (fresh > 0)
        parts << Plural::of(fresh, tr("1 resultado nuevo"), tr("%1 resultados nuevos"));
    if (working > 0)
        parts << tr("%1 trabajando").arg(working);
    return parts.join(QStringLiteral(", "));
}

QString StatusDots::freshText(int fresh)
{
    if (fresh <= 0)
        return {};
    return Plural::fresh(fresh);
}

// With 7 agents and a limit of 5 this gives "+2"; with exactly 5 it is empty.
QString StatusDots::overflowText(qsizetype shown, int limit)
{
    return shown > limit ? QStringLiteral("+%1").arg(shown - limit) : QString();
}

QString StatusDots::label() const
{
    return label(m_shown, m_fresh);
}

qreal StatusDots::width() const
{
    const QFontMetricsF metrics(countFont());
    qreal width = 0;
    // Spacing goes before each item except the first, so three dots alone measure 21 plus two
    // spacings, and an empty row stays at 0.
    const auto add = [&](qreal item) { width += (width > 0 ? dotSpacing : 0) + item; };
    if (const QString fresh = freshText(m_fresh); !fresh.isEmpty())
        add(metrics.horizontalAdvance(fresh) + freshTrailing);
    for (qsizetype i = 0; i < m_looks.size(); ++i)
        add(dotSize);
    if (const QString more = overflowText(m_shown.size(), m_limit); !more.isEmpty())
        add(metrics.horizontalAdvance(more));
    return width;
}

void StatusDots::paint(QPainter &painter, qreal right, qreal centreY, const QWidget *widget) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = widget->palette().color(QPalette::WindowText);
    const QFont font = countFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // Starting here makes the last item end at `right`; an item painted below but not counted in
    // `width` would push the row past it.
    qreal x = right - width();

    const auto drawText = [&](const QString &value, const QColor &color, qreal trailing) {
        const qreal advance = metrics.horizontalAdvance(value);
        painter.setPen(color);
        // The rectangle is a point wider than the text, but `x` moves on by the advance alone, so
        // the extra point does not shift what follows.
        painter.drawText(QRectF(x, centreY - metrics.height() / 2, advance + 1, metrics.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, value);
        x += advance + trailing + dotSpacing;
    };
    if (const QString fresh = freshText(m_fresh); !fresh.isEmpty())
        drawText(fresh, Theme::fresh.resolve(widget), freshTrailing);

    const Accent accent = AccentState::shared().accent();
    for (const Look dotLook : m_looks) {
        const QRectF dot(x, centreY - dotSize / 2, dotSize, dotSize);
        // Stays invalid for the hollow look, whose ring is drawn inside the switch; the validity
        // test below then skips the filled ellipse.
        QColor fill;
        switch (dotLook) {
        case Look::accent: fill = tones(accent).ink.resolve(widget); break;
        case Look::danger: fill = Theme::danger.resolve(widget); break;
        case Look::lucero: fill = Theme::lucero.resolve(widget); break;
        case Look::fresh: fill = Theme::freshDot.resolve(widget); break;
        case Look::faint:
            fill = text;
            fill.setAlphaF(0.16);
            break;
        case Look::hollow: {
            QColor ring = text;
            ring.setAlphaF(0.4);
            Painting::strokeInside(painter, dot, dotSize / 2, ring, 1.5);
            break;
        }
        }
        if (fill.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(dot);
        }
        x += dotSize + dotSpacing;
    }
    if (const QString more = overflowText(m_shown.size(), m_limit); !more.isEmpty()) {
        drawText(more, BUI::text3.resolve(widget), 0);
    }
    painter.restore();
}

} // namespace corvane
