/*
 * Checks how a status, with optional flags for fresh and reviewed, turns into a tone, a mark, a
 * label and a fresh dot, and how those resolve to a colour and a symbol name. The first test gives
 * the status alone, the second works out both flags from an agent and its unseen state, and the
 * last compares the results with the theme in light and dark. The accent is shared by the whole
 * process, so the last test puts it back when it is done.
 */
#include "ui/StatusLook.h"
#include "ui/AccentState.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using Tone = StatusLook::Tone;
using Mark = StatusLook::Mark;

TEST(StatusLook, EachStatusHasItsToneMarkAndLabel)
{
    struct Case {
        Status status;
        Tone tone;
        Mark mark;
        const char *label;
    };
    const Case cases[] = {
        {Status::starting, Tone::accent, Mark::dot, "Iniciando"},
        {Status::working, Tone::accent, Mark::dot, "Trabajando"},
        {Status::ready, Tone::ready, Mark::dot, "Listo"},
        {Status::needsYou, Tone::waiting, Mark::hand, "Te espera"},
        {Status::error, Tone::danger, Mark::dot, "Error"},
        {Status::exited, Tone::secondary, Mark::dot, "Terminó"},
        {Status::stopped, Tone::secondary, Mark::dot, "Detenido"},
        {Status::running, Tone::secondary, Mark::dot, "Terminal"},
        {Status::unknown, Tone::secondary, Mark::dot, "Sin estado"},
    };
    for (const Case &c : cases) {
        // With no flags passed, neither fresh nor reviewed is assumed: ready keeps its own tone
        // and label, and no status gets a fresh dot.
        const StatusLook look = StatusLook::of(c.status);
        EXPECT_EQ(look.tone, c.tone) << c.label;
        EXPECT_EQ(look.mark, c.mark) << c.label;
        EXPECT_EQ(look.label, QString::fromUtf8(c.label));
        EXPECT_FALSE(look.freshDot) << c.label;
    }
}

TEST(StatusLook, APillShowsAFreshResultByItsDotAndAReviewedOneAsSeen)
{
    Agent said;
    said.status = Status::ready;
    said.lastMessage = QStringLiteral("Hecho.");
    Agent silent = said;
    // The two agents differ only in lastMessage, so a different look for the same unseen value
    // comes from that alone.
    silent.lastMessage.reset();
    // Takes the agent by value, so said itself stays ready for the other rows.
    const auto with = [](Agent agent, Status status) {
        agent.status = status;
        return agent;
    };
    struct Case {
        Agent agent;
        bool unseen;
        Tone tone;
        Mark mark;
        bool freshDot;
        const char *label;
    };
    const Case cases[] = {
        {said, false, Tone::secondary, Mark::checkmark, false, "Revisado"},
        {said, true, Tone::ready, Mark::dot, true, "Listo"},
        // Nothing said, nothing to review.
        {silent, false, Tone::ready, Mark::dot, false, "Listo"},
        // A waiting or failed agent is never fresh, whatever it holds unseen.
        {with(said, Status::needsYou), true, Tone::waiting, Mark::hand, false, "Te espera"},
        {with(said, Status::error), true, Tone::danger, Mark::dot, false, "Error"},
        {with(said, Status::working), true, Tone::accent, Mark::dot, true, "Trabajando"},
        {with(said, Status::stopped), false, Tone::secondary, Mark::dot, false, "Detenido"},
    };
    for (const Case &c : cases) {
        const bool fresh = StatusLook::isFresh(c.agent, c.unseen);
        // Reviewed changes the look of ready only among these rows: said with nothing unseen
        // becomes a secondary checkmark, while a stopped agent with the same message keeps its dot
        // and label.
        const StatusLook look = StatusLook::of(c.agent.status, fresh, StatusLook::isReviewed(c.agent, c.unseen));
        EXPECT_EQ(look, (StatusLook{c.tone, c.mark, c.freshDot, QString::fromUtf8(c.label)})) << c.label;
    }
}

TEST(StatusLook, MarksAndColoursResolveToTheTokens)
{
    EXPECT_EQ(StatusLook::of(Status::needsYou).symbol(), QStringLiteral("hand.raised.fill"));
    EXPECT_EQ(StatusLook::of(Status::ready, false, true).symbol(), QStringLiteral("checkmark"));
    EXPECT_TRUE(StatusLook::of(Status::error).symbol().isEmpty());

    for (const bool dark : {false, true}) {
        EXPECT_EQ(StatusLook::of(Status::ready).color(dark), Theme::ready.resolve(dark));
        EXPECT_EQ(StatusLook::of(Status::needsYou).color(dark), Theme::lucero.resolve(dark));
        EXPECT_EQ(StatusLook::of(Status::error).color(dark), Theme::danger.resolve(dark));
        EXPECT_EQ(StatusLook::of(Status::exited).color(dark), BUI::text2.resolve(dark));
    }
    // A place with its own grey keeps it; the other tones stay the shared ones there.
    const QColor grey(10, 20, 30);
    EXPECT_EQ(StatusLook::of(Status::stopped).color(true, grey), grey);
    // Reviewed makes ready secondary, so it takes the grey passed in; plain ready below ignores
    // that grey.
    EXPECT_EQ(StatusLook::of(Status::ready, false, true).color(false, grey), grey);
    EXPECT_EQ(StatusLook::of(Status::ready).color(true, grey), Theme::ready.resolve(true));

    // Busy follows the accent of the moment.
    AccentState &accent = AccentState::shared();
    // Kept because setAccent changes state that later tests in this process also read.
    const Accent before = accent.accent();
    for (const Accent each : {Accent::teal, Accent::pink}) {
        accent.setAccent(each);
        EXPECT_EQ(StatusLook::of(Status::working).color(true), tones(each).ink.dark);
    }
    // A failed EXPECT does not leave the test, so the old accent comes back after a mismatch too.
    accent.setAccent(before);
}

} // namespace
