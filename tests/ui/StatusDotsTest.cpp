/*
 * Checks the row of dots that sums up a project's agents: how each status ranks and looks, which
 * agents are shown and in what order, the spoken summary, and the painted result. The rules are
 * tested through static functions that take the agents and the set of unseen agent ids. The last
 * test builds whole StatusDots objects, paints one in a small widget through shot, and reads
 * colours back at positions worked out from the row's width.
 */
#include "ui/StatusDots.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include "../store/StoreFixture.h"
#include "../ui/Render.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::test {
namespace {

TEST(StatusDotsRulesTest, RankAndLookOfEveryStatusSeenAndUnseen)
{
    using L = StatusDots::Look;
    struct Case {
        Status status;
        bool unseen;
        int rank;
        L look;
    };
    // An unseen result lifts ready, working and stopped alike to rank 2 with the fresh look. An
    // agent that needs you or has failed keeps its own rank and look either way, so a new result
    // cannot hide it.
    const std::vector<Case> cases = {
        {Status::needsYou, true, 0, L::lucero}, {Status::error, true, 1, L::danger},
        {Status::ready, true, 2, L::fresh},     {Status::working, true, 2, L::fresh},
        {Status::stopped, true, 2, L::fresh},   {Status::needsYou, false, 0, L::lucero},
        {Status::error, false, 1, L::danger},   {Status::starting, false, 3, L::accent},
        {Status::working, false, 3, L::accent}, {Status::ready, false, 4, L::hollow},
        {Status::running, false, 4, L::hollow}, {Status::exited, false, 5, L::faint},
        {Status::stopped, false, 5, L::faint},  {Status::unknown, false, 5, L::faint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(label(c.status).toStdString() + (c.unseen ? " unseen" : " seen"));
        const Agent a = agent(QStringLiteral("a"), c.status);
        const QSet<QString> unseen = c.unseen ? QSet<QString>{a.id} : QSet<QString>{};
        EXPECT_EQ(StatusDots::rank(a, unseen), c.rank);
        EXPECT_EQ(StatusDots::look(a, unseen), c.look);
    }
}

TEST(StatusDotsRulesTest, ShownAgentsLeaveShellsOutAndSortStably)
{
    // With this status the shell would rank first, so its absence from the result shows that it
    // was left out for its kind.
    Agent shell = agent(QStringLiteral("sh"), Status::needsYou);
    shell.kind = Agent::Kind::shell;
    const QList<Agent> agents = {
        agent("idle", Status::ready),  agent("w1", Status::working),    shell,
        agent("fresh", Status::ready), agent("wait", Status::needsYou), agent("w2", Status::starting),
        agent("gone", Status::stopped)};
    const QSet<QString> unseen{QStringLiteral("fresh"), QStringLiteral("wait")};
    const QList<Agent> shown = StatusDots::shown(agents, unseen);
    // The ranks are 0, 2, 3, 3, 4 and 5. w1 and w2 share rank 3 and keep the order they were given
    // in, and the unseen result puts "fresh" ahead of "idle" although both are ready.
    EXPECT_EQ(ids(shown), (QStringList{"wait", "fresh", "w1", "w2", "idle", "gone"}));
    // The waiting agent's unseen result is not a new result.
    EXPECT_EQ(StatusDots::freshCount(shown, unseen), 1);
}

TEST(StatusDotsRulesTest, SpokenSummaryAndCounts)
{
    // The number of new results is passed in, not worked out from the agents. An agent that is
    // starting counts as working, a failed one adds only to the total, and parts with a count of
    // zero are left out. The wording changes between one and several.
    const std::vector<std::tuple<QList<Agent>, int, QString>> cases = {
        {{}, 0, QStringLiteral("0 agentes")},
        {{agent("w", Status::needsYou), agent("a", Status::working), agent("b", Status::starting)},
         0,
         QStringLiteral("3 agentes, 1 te espera, 2 trabajando")},
        {{agent("r", Status::ready)}, 1, QStringLiteral("1 agente, 1 resultado nuevo")},
        {{agent("w", Status::needsYou), agent("v", Status::needsYou), agent("e", Status::error),
          agent("a", Status::working), agent("r", Status::ready), agent("s", Status::ready)},
         2,
         QStringLiteral("6 agentes, 2 te esperan, 2 resultados nuevos, 1 trabajando")},
    };
    for (const auto &[agents, fresh, expected] : cases)
        EXPECT_EQ(StatusDots::label(agents, fresh), expected);

    EXPECT_EQ(StatusDots::freshText(0), QString());
    EXPECT_EQ(StatusDots::freshText(1), QStringLiteral("1 nuevo"));
    EXPECT_EQ(StatusDots::freshText(4), QStringLiteral("4 nuevos"));
    // The text is the total less the number shown: 3 - 0 gives "+3", 6 - 5 gives "+1", and 5 - 5
    // leaves nothing to say.
    EXPECT_EQ(StatusDots::overflowText(3, 0), QStringLiteral("+3"));
    EXPECT_EQ(StatusDots::overflowText(5, 5), QString());
    EXPECT_EQ(StatusDots::overflowText(6, 5), QStringLiteral("+1"));
}

// Paints one row of dots against its right edge, as a folded project's header does.
class DotsRow : public QWidget {
public:
    // The width is rounded up so that a fractional row still fits. The size is set here because
    // the widget has no layout or size hint to supply one.
    explicit DotsRow(StatusDots dots) : m_dots(std::move(dots)) { resize(int(std::ceil(m_dots.width())), 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The right edge is passed in, so any pixel fraction gained by rounding the width ends up
        // on the left.
        m_dots.paint(painter, width(), height() / 2.0, this);
    }

private:
    StatusDots m_dots;
};

TEST(StatusDotsViewTest, PaintsTheNewCountThenEachDotInRankOrder)
{
    const QList<Agent> agents = {agent("wait", Status::needsYou), agent("err", Status::error),
                                 agent("done", Status::ready),    agent("busy", Status::working),
                                 agent("idle", Status::ready),    agent("gone", Status::stopped),
                                 agent("more", Status::stopped)};
    // Seven agents with room for five dots: the label still counts all seven.
    const StatusDots seen(agents, 5, {});
    EXPECT_EQ(seen.label(), QStringLiteral("7 agentes, 1 te espera, 1 trabajando"));
    const StatusDots fresh(agents, 5, {QStringLiteral("done")});
    EXPECT_EQ(fresh.label(), QStringLiteral("7 agentes, 1 te espera, 1 resultado nuevo, 1 trabajando"));
    EXPECT_GT(fresh.width(), seen.width()); // "1 nuevo" joins the row
    // With no agents the row takes no space at all.
    EXPECT_EQ(StatusDots({}, 5, {}).width(), 0);

    DotsRow row(fresh);
    for (const bool dark : {false, true}) {
        const QImage image = shot(&row, dark, QStringLiteral("status-dots"));
        const qreal middle = row.height() / 2.0;
        // Finds the left edge of the first dot. The row is aligned to the right, so it starts at
        // the widget's width less its own; the "1 nuevo" text in the same font and the space after
        // it come before the dots.
        const qreal first = row.width() - fresh.width()
            + QFontMetricsF(Painting::font(11, QFont::DemiBold)).horizontalAdvance(QStringLiteral("1 nuevo")) + 1 + 4;
        // wait, err, done: lucero, danger, fresh
        EXPECT_TRUE(near(at(image, first + 3.5, middle), Theme::lucero.resolve(dark), 24));
        // Dots are 11 px apart and are read at their centre, 3.5 px in, so the second is read at
        // first + 14.5 and the third at first + 25.5. The third is the ready agent, drawn ahead of
        // the working one because its result is unseen.
        EXPECT_TRUE(near(at(image, first + 11 + 3.5, middle), Theme::danger.resolve(dark), 24));
        EXPECT_TRUE(near(at(image, first + 22 + 3.5, middle), Theme::freshDot.resolve(dark), 24));
    }
}

} // namespace
} // namespace corvane::test
