/*
 * Works out the texts, tones and widths of a card's summary from an agent and a few board
 * settings, keeping no state between calls. The pill takes its look from the reviewed check, and
 * the message picks one thing to say, turning to the cause only for a failed agent. The foot is
 * made in two steps: first the facts in display order, then the width each text may take.
 */
#include "card/StatusSummary.h"

#include "NoticeText.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvane::StatusSummary {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StatusSummary", text);
}

QString withTilde(const QString &path, const QString &home)
{
    // An empty home would make the prefix below a bare slash, so "/etc" would come out as "~/etc".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash in the prefix keeps a home of "/home/a" from matching "/home/ab".
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace

bool reviewed(const Agent &agent, bool freshFlag)
{
    return StatusLook::isReviewed(agent, freshFlag) && !agent.atLimit.value_or(false);
}

Pill pill(const Agent &agent, bool freshFlag, std::optional<double> turnTook)
{
    const bool seen = reviewed(agent, freshFlag);
    Pill pill{StatusLook::of(agent.status, StatusLook::isFresh(agent, freshFlag), seen), {}};
    if (!seen)
        pill.look.label = agent.stateLabel();
    if (agent.status == Status::ready && turnTook)
        pill.turn = QStringLiteral("· ") + QString::fromStdString(boardkit::NoticeText::duration(*turnTook));
    return pill;
}

QString cause(const Agent &agent)
{
    // What the runner says went wrong, else what the agent last said, read for a known cause.
    const std::optional<QString> report = agent.detail ? agent.detail : agent.lastMessage;
    // The runner's detail wins whenever it is set: if no known cause is found in it, the last
    // message is not searched in its place, only quoted below.
    const boardkit::NoticeText::Cause found = boardkit::NoticeText::cause(report ? std::optional(report->toStdString())
                                                                                 : std::nullopt);
    if (const std::optional<std::string> words = boardkit::NoticeText::words(found,
                                                                             providerName(agent.kind).toStdString()))
        return QString::fromStdString(*words);
    if (const std::optional<QString> said = agent.said(220))
        return *said;
    return tr("El turno se cortó.");
}

// The order of the checks is the priority: a pending permission outranks the status, and a shell
// that is neither starting nor working shows its folder even when its status is error.
Message message(const Agent &agent, const QString &homePath)
{
    if (agent.permissions && !agent.permissions->isEmpty())
        return {Message::Kind::question, agent.permissions->first().summary(), 3};
    if (agent.status == Status::starting || agent.status == Status::working)
        return {agent.step ? Message::Kind::step : Message::Kind::thinking, agent.workPhrase(), 2};
    if (agent.kind == Agent::Kind::shell)
        return {Message::Kind::folder, withTilde(agent.cwd, homePath), 1};
    if (agent.status == Status::error)
        return {Message::Kind::cause, cause(agent), 3};
    if (const std::optional<QString> said = agent.said(220))
        return {Message::Kind::said, *said, 3};
    return {};
}

QList<Fact> foot(const Agent &agent, const std::optional<QString> &projectName, bool zones, bool compact,
                 const QString &cliName)
{
    QList<Fact> facts;
    if (agent.artifactUrl)
        facts.append({Fact::Kind::artifact, tr("Artifact")});
    if (agent.pullRequest)
        facts.append({Fact::Kind::pullRequest, QStringLiteral("PR #%1").arg(agent.pullRequest->number)});
    if (projectName && !zones && !compact)
        facts.append({Fact::Kind::project, *projectName});
    // A share that is not finite is dropped here, since it could not be converted to a whole
    // number below.
    if (agent.contextPct && std::isfinite(*agent.contextPct)) {
        // The thresholds read the exact share; the text shows it rounded.
        const double share = *agent.contextPct;
        // At 69.6 a full foot shows "70 %" without a tint, and a compact one leaves the fact out.
        if (share >= (compact ? 70 : 60)) {
            const Fact::Tint tint = share >= 90 ? Fact::Tint::danger
                : share >= 70                   ? Fact::Tint::amber
                                                : Fact::Tint::none;
            facts.append({Fact::Kind::context, tr("Contexto %1 %").arg(qint64(std::round(share))), tint});
        }
    }
    if (!compact) {
        if (agent.modelLabel)
            facts.append({Fact::Kind::model, *agent.modelLabel});
        else if (agent.kind == Agent::Kind::cli)
            facts.append({Fact::Kind::model, cliName});
    }
    return facts;
}

QList<double> footTextWidths(const QList<double> &natural, double room)
{
    if (std::accumulate(natural.begin(), natural.end(), 0.0) <= room)
        return natural;
    QList<qsizetype> order(natural.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted rather than widths, so each result lands back at its text's own place.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return natural[a] < natural[b]; });
    QList<double> given(natural.size(), 0);
    // Negative room counts as none, which gives every text a width of 0.
    double left = std::max(0.0, room);
    qsizetype waiting = order.size();
    // Each text gets its own width or an equal share of what is left, whichever is less; going
    // from the shortest up passes unused room on to the longer ones. With widths 30, 100, 80 and
    // room 150, the 30 fits its share of 50, then the 80 and the 100 get 60 each: 30, 60, 60.
    for (const qsizetype i : order) {
        given[i] = std::min(natural[i], left / double(waiting--));
        left -= given[i];
    }
    return given;
}

} // namespace corvane::StatusSummary
