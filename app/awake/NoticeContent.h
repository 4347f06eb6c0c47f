#pragma once

#include "link/Agent.h"
#include "platform/Notifications.h"

#include <NoticeText.h>

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvane {

struct FinishedTurn;

// What a notice shows and what its answers read back: the texts, the values
// kept with it ("agent", "question", "asked", "options", "link", "page",
// "resume") and its category, which names its set of buttons (none when empty).
struct NoticeContent {
    QString title;
    QString subtitle;
    QString body;
    QVariantMap info;
    QString category;
    // Asks for the user: stays until dealt with.
    bool urgent = false;
};

// The texts of the agents' notices. Agent text is kept plain here; the
// notification layer escapes it for servers that read markup.
namespace NoticeTexts {

// The host on which agents publish artifacts; links elsewhere get no button.
inline constexpr const char *artifactHost = "claude.ai";

NoticeContent failed(const Agent &agent, const std::optional<QString> &project);
NoticeContent atLimit(const Agent &agent, const std::optional<QString> &project);
NoticeContent finished(const Agent &agent, const std::optional<QString> &project, std::optional<double> took);
NoticeContent waiting(const Agent &agent, const std::optional<QString> &project);
// Several finished turns in one notice, in the order they finished.
NoticeContent digest(const QList<FinishedTurn> &turns);

// The title of a permission request: the agent's name and what it asks for.
QString asks(const QString &name, const boardkit::NoticeText::Ask &ask);
// One line of a reply; a fixed sentence when the reply was only a code block, table, chart or diagram.
QString body(const std::optional<QString> &text);
// The sentence for a failure cause; none for causes without one.
std::optional<QString> words(boardkit::NoticeText::Cause cause, Agent::Kind provider);

// The identifier of the button set for a single-choice question with these options.
QString questionCategory(const QStringList &options);

} // namespace NoticeTexts

} // namespace corvane
