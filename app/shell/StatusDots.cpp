/*
 * Draws a one-line summary of a group of agents and keeps its size and accessible name in step
 * with the Store. A new list or a change in the observed values leads to `refresh()`, which
 * renames the widget and asks for a new layout and a repaint. `sizeHint()` and `paintEvent()` each
 * work out the ordered list again from `m_agents` and the unseen set, so they must go through the
 * same items with the same widths. The static functions hold the decisions and take all their
 * input as arguments.
 */
#include "shell/StatusDots.h"

#include "link/Plural.h"
#include "store/Store.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

constexpr qreal dotSize = 7;
constexpr qreal spacing = Space::xs;

QFont countFont()
{
    return Painting::font(TextSize::micro, QFont::DemiBold);
}

// These two states come before freshness in both `rank()` and `look()`, so `freshCount()` uses
// this test to leave them out.
bool waitsOrFailed(const Agent &agent)
{
    return agent.status == Status::needsYou || agent.status == Status::error;
}

} // namespace

// A negative limit becomes 0, which draws no dots and puts the whole group in the overflow text:
// three agents give "+3".
StatusDots::StatusDots(Store &store, QList<Agent> agents, int limit, QWidget *parent)
    : QWidget(parent), m_store(store), m_agents(std::move(agents)), m_limit(std::max(limit, 0))
{
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

// `m_agents` is a plain member that nothing observes, so the tracker has to be started by hand
// after the list is replaced.
void StatusDots::setAgents(QList<Agent> agents)
{
    m_agents = std::move(agents);
    m_tracker.track();
}

// Lower ranks are drawn first. Freshness is tested between the two switches: a working agent with
// an unseen result gets 2 instead of 3, while a failed one stays at 1 even if unseen.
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

// Makes the same tests in the same order as `rank()`, so each rank has one look and dots of one
// look sit side by side. A change to one function needs the same change in the other.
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
    // The stable sort keeps the given order within a rank, so equal dots do not swap places
    // between repaints. With nothing unseen, ready A, working B, waiting C and working D come out
    // as C, B, D, A.
    std::stable_sort(out.begin(), out.end(),
                     [&](const Agent &a, const Agent &b) { return rank(a, unseen) < rank(b, unseen); });
    return out;
}

int StatusDots::freshCount(const QList<Agent> &shown, const QSet<QString> &unseen)
{
    return int(std::count_if(shown.begin(), shown.end(),
                             [&](const Agent &agent) { return unseen.contains(agent.id) && !waitsOrFailed(agent); }));
}

// Counts the whole list, including agents past the dot limit. The parts may overlap: a working
// agent with an unseen result is in both the fresh and the working count. Failed and idle agents
// appear only in the total.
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
    // Callers take the empty string as a sign to leave out both the text and its gap.
    if (fresh <= 0)
        return {};
    return Plural::fresh(fresh);
}

QString StatusDots::overflowText(qsizetype shown, int limit)
{
    // With a limit of 5, eight agents give "+3" and five give nothing.
    return shown > limit ? QStringLiteral("+%1").arg(shown - limit) : QString();
}

void StatusDots::refresh()
{
    // Reads the observed unseen set and accent, so either change repaints and re-measures.
    const QSet<QString> &unseen = m_store.unseen();
    AccentState::shared().accent();
    const QList<Agent> agents = shown(m_agents, unseen);
    setAccessibleName(label(agents, freshCount(agents, unseen)));
    // The number of dots or the texts may have changed, so the layout must ask for the size again.
    // The separate `update()` covers changes of colour that leave the size alone.
    updateGeometry();
    update();
}

QSize StatusDots::sizeHint() const
{
    const QSet<QString> &unseen = m_store.unseen();
    const QList<Agent> agents = shown(m_agents, unseen);
    const QFontMetricsF metrics(countFont());
    qreal width = 0;
    // Puts a gap before each item except the first. Three dots alone take 3 × 7 plus two gaps.
    const auto add = [&](qreal item) { width += (width > 0 ? spacing : 0) + item; };
    if (const QString fresh = freshText(freshCount(agents, unseen)); !fresh.isEmpty())
        add(metrics.horizontalAdvance(fresh) + 1);
    for (qsizetype i = 0; i < std::min<qsizetype>(agents.size(), m_limit); ++i)
        add(dotSize);
    if (const QString more = overflowText(agents.size(), m_limit); !more.isEmpty())
        add(metrics.horizontalAdvance(more));
    // Rounded up so that a fraction of a pixel is not cut off. With no agents the width is 0, but
    // the height still fits the font.
    return {int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), dotSize)))};
}

void StatusDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSet<QString> &unseen = m_store.unseen();
    const QList<Agent> agents = shown(m_agents, unseen);
    const QColor text = palette().color(QPalette::WindowText);
    const qreal middle = height() / 2.0;
    qreal x = 0;
    painter.setFont(countFont());
    const QFontMetricsF metrics(painter.font());

    // Draws at `x` and moves it past the text, the extra `trailing` space and a gap. The fresh
    // count passes 1 to match the extra pixel in `sizeHint()`. The gap after the last item falls
    // outside the measured width, where nothing is drawn.
    const auto drawText = [&](const QString &value, const QColor &color, qreal trailing) {
        const qreal width = metrics.horizontalAdvance(value);
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, value);
        x += width + trailing + spacing;
    };
    if (const QString fresh = freshText(freshCount(agents, unseen)); !fresh.isEmpty())
        drawText(fresh, Theme::fresh.resolve(this), 1);

    const Accent accent = AccentState::shared().accent();
    for (qsizetype i = 0; i < std::min<qsizetype>(agents.size(), m_limit); ++i) {
        // Centred on the height: in a widget 15 high the middle is 7.5, so the dot runs from 4 to
        // 11.
        const QRectF dot(x, middle - dotSize / 2, dotSize, dotSize);
        // Starts as an invalid colour. The hollow look strokes its ring and leaves it so, which
        // makes the fill step below skip that dot.
        QColor fill;
        switch (look(agents[i], unseen)) {
        case Look::accent: fill = tones(accent).ink.resolve(this); break;
        case Look::danger: fill = Theme::danger.resolve(this); break;
        case Look::lucero: fill = Theme::lucero.resolve(this); break;
        case Look::fresh: fill = Theme::freshDot.resolve(this); break;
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
        x += dotSize + spacing;
    }
    if (const QString more = overflowText(agents.size(), m_limit); !more.isEmpty()) {
        QColor tertiary = text;
        tertiary.setAlphaF(0.3);
        drawText(more, tertiary, 0);
    }
}

} // namespace corvane
