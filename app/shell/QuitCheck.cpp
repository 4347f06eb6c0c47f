/*
 * Decides whether quitting must ask first: quitStep picks the first step from plain facts, and
 * after readLocal a count from activeAgents can go to quitQuestion, which words the question or
 * returns none.
 */
#include "shell/QuitCheck.h"

#include "link/Plural.h"
#include "link/Snapshot.h"

#include <QCoreApplication>

#include <algorithm>

namespace corvane {

QuitStep quitStep(const QuitFacts &facts)
{
    if (facts.restarting || !facts.runnerRunning)
        return {QuitStep::Kind::quit, 0};
    // Must precede the sum: a remote board's counts do not cover this computer's agents.
    if (!facts.boardIsLocal)
        return {QuitStep::Kind::readLocal, 0};
    const int active = facts.working + facts.waiting;
    // With 2 working and 1 waiting this asks about 3.
    return {active < 1 ? QuitStep::Kind::quit : QuitStep::Kind::ask, active};
}

int activeAgents(const Snapshot &snapshot)
{
    return int(std::count_if(snapshot.agents.cbegin(), snapshot.agents.cend(), [](const Agent &agent) {
        return agent.status == Status::starting || agent.status == Status::working || agent.status == Status::needsYou;
    }));
}

std::optional<QuitQuestion> quitQuestion(std::optional<int> active)
{
    const QString detail = QCoreApplication::translate("Quit",
                                                       "Al salir se detienen. Después puedes reiniciarlos donde iban.");
    // No count still asks, without a number, whereas a count of 0 asks nothing; testing this first
    // also keeps the dereference below valid.
    if (!active)
        return QuitQuestion{QCoreApplication::translate("Quit", "Puede haber agentes activos"), detail};
    if (*active < 1)
        return std::nullopt;
    return QuitQuestion{Plural::of(*active, QCoreApplication::translate("Quit", "Hay 1 agente activo"),
                                   QCoreApplication::translate("Quit", "Hay %1 agentes activos")),
                        detail};
}

} // namespace corvane
