/*
 * Turns an agent's status into a value with a tone, a mark and a label. The two `of` overloads
 * build it, and token() and color() look the tone up only when asked, so a stored look holds no
 * outdated colour.
 */
#include "ui/StatusLook.h"

#include "ui/Accent.h"
#include "ui/AccentState.h"

#include <QCoreApplication>

namespace corvane {

namespace {

StatusLook::Tone toneOf(Status status)
{
    switch (status) {
    case Status::starting:
    case Status::working: return StatusLook::Tone::accent;
    case Status::ready: return StatusLook::Tone::ready;
    case Status::needsYou: return StatusLook::Tone::waiting;
    case Status::error: return StatusLook::Tone::danger;
    case Status::exited:
    case Status::stopped:
    case Status::running:
    case Status::unknown: return StatusLook::Tone::secondary;
    }
    // Reached only by a value outside the enumerators; without a default label, a compiler can
    // warn about a status that has no case.
    return StatusLook::Tone::secondary;
}

} // namespace

StatusLook StatusLook::of(Status status)
{
    // The namespace is spelled out because the member `label` hides the function.
    return {toneOf(status), status == Status::needsYou ? Mark::hand : Mark::dot, false, corvane::label(status)};
}

StatusLook StatusLook::of(Status status, bool fresh, bool reviewed)
{
    // Reviewed wins over `fresh` and replaces the status's own label.
    if (reviewed)
        return {Tone::secondary, Mark::checkmark, false, QCoreApplication::translate("StatusLook", "Revisado")};
    StatusLook look = of(status);
    // needsYou shows a hand, so there is no dot to tint.
    look.freshDot = fresh && look.mark == Mark::dot;
    return look;
}

bool StatusLook::isFresh(const Agent &agent, bool unseen)
{
    return unseen && agent.status != Status::needsYou && agent.status != Status::error;
}

bool StatusLook::isReviewed(const Agent &agent, bool unseen)
{
    // For a ready agent isFresh comes down to `unseen`, so no result is both fresh and reviewed.
    return agent.status == Status::ready && !isFresh(agent, unseen) && agent.lastMessage.has_value();
}

QString StatusLook::symbol() const
{
    switch (mark) {
    case Mark::hand: return QStringLiteral("hand.raised.fill");
    case Mark::checkmark: return QStringLiteral("checkmark");
    case Mark::dot: return {};
    }
    return {};
}

AdaptiveColor StatusLook::token() const
{
    switch (tone) {
    case Tone::accent: return tones(AccentState::shared().accent()).ink;
    case Tone::ready: return Theme::ready;
    case Tone::waiting: return Theme::lucero;
    case Tone::danger: return Theme::danger;
    case Tone::secondary: return BUI::text2;
    }
    return BUI::text2;
}

QColor StatusLook::color(bool dark, std::optional<QColor> secondary) const
{
    // Only the grey gives way: a failed agent stays red whatever `secondary` holds.
    if (tone == Tone::secondary && secondary)
        return *secondary;
    return token().resolve(dark);
}

} // namespace corvane
