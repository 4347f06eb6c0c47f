/*
 * Maps a keep-awake state to its symbol and its colour. Both functions switch on the kind alone,
 * and the idle and remote kinds break out to the shared value after the switch, so those two
 * states look the same and differ only in their text.
 */
#include "awake/AwakeLook.h"

#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/Theme.h"

namespace corvane {

QString awakeSymbol(const AwakeState &state)
{
    switch (state.kind()) {
    case AwakeState::Kind::holding: return QStringLiteral("sun.max.fill");
    case AwakeState::Kind::grace: return QStringLiteral("sunset.fill");
    case AwakeState::Kind::blocked: return QStringLiteral("exclamationmark.circle");
    case AwakeState::Kind::idle:
    case AwakeState::Kind::remote: break;
    }
    return QStringLiteral("moon.zzz");
}

QColor awakeTint(const AwakeState &state, const QWidget *widget)
{
    switch (state.kind()) {
    case AwakeState::Kind::holding:
    case AwakeState::Kind::grace: return tones(AccentState::shared().accent()).ink.resolve(widget);
    case AwakeState::Kind::blocked: return Theme::amber.resolve(widget);
    case AwakeState::Kind::idle:
    case AwakeState::Kind::remote: break;
    }
    return BUI::text2.resolve(widget);
}

} // namespace corvane
