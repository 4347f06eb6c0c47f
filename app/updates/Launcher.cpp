/*
 * Decides which installed version runs, using the `current` and `proven` links and the launch
 * record. plan() counts a try before the new version starts; that version calls reached() from its
 * own process, which clears the count and proves it. The waiting launcher then learns the outcome
 * from the links alone, in ended(), and goBack() undoes the switch if needed.
 */
#include "updates/Launcher.h"

#include "updates/UpdatesLog.h"

#include <QDir>

namespace corvane {

Launcher::Launcher(Installation installation) : m_installation(std::move(installation))
{
}

Launcher::Plan Launcher::plan(const QString &running) const
{
    const QString here = m_installation.versionAt(running);
    const QString current = m_installation.versionAt(m_installation.currentFolder());
    // A copy outside the install (a build tree, a system package), or the current version itself.
    if (here.isEmpty() || current.isEmpty() || current == here || !m_installation.canUpdate(running))
        return {};
    LaunchRecord record = m_installation.record();
    // A version not tried before starts counting at zero, while the refused list and an untold
    // return are carried over.
    if (record.trying != current)
        record = {current, 0, record.refused, record.wentBackFrom, record.wentBackTo};
    // With `tries` at 2, the first start stores 1, the second stores 2, and the third finds 2 here
    // and goes back. This program runs on whether or not the switch succeeds.
    if (record.tries >= tries) {
        goBack(current, here, QStringLiteral("it never reached its window in %1 starts").arg(tries));
        return {};
    }
    // Counted and saved before the start, so a try that never reports back still counts.
    ++record.tries;
    m_installation.keep(record);
    return {Plan::Kind::start, m_installation.currentProgram(), current};
}

bool Launcher::ended(const QString &running, const Plan &started) const
{
    // Proven, it reached its window; no longer current, it was replaced meanwhile.
    if (m_installation.versionAt(m_installation.provenFolder()) == started.version
        || m_installation.versionAt(m_installation.currentFolder()) != started.version)
        return false;
    const QString here = m_installation.versionAt(running);
    goBack(started.version, here, QStringLiteral("it ended before reaching its window"));
    // goBack() returns nothing, so the link is read again: if the switch failed, `current` still
    // names the other version and the result is false.
    return m_installation.versionAt(m_installation.currentFolder()) == here;
}

void Launcher::failedToStart(const QString &running) const
{
    const QString current = m_installation.versionAt(m_installation.currentFolder());
    goBack(current, m_installation.versionAt(running), QStringLiteral("it could not be started"));
}

void Launcher::goBack(const QString &from, const QString &to, const QString &why) const
{
    // The link is switched first: only once `current` no longer names `from` may that version be
    // refused and its folder deleted.
    if (from.isEmpty() || to.isEmpty() || from == to || !m_installation.switchTo(to))
        return;
    LaunchRecord record = m_installation.record();
    record.refuse(from);
    record.trying.clear();
    record.tries = 0;
    record.wentBackFrom = from;
    record.wentBackTo = to;
    m_installation.keep(record);
    // Never started again, it only takes room.
    QDir(m_installation.versionFolder(from)).removeRecursively();
    qCWarning(updatesLog).noquote() << "went back to" << to << "from" << from << "-" << why;
}

void Launcher::reached(const QString &running) const
{
    const QString here = m_installation.versionAt(running);
    // Only the current version can be proven; an older one showing its window after a failed
    // switch changes nothing.
    if (here.isEmpty() || here != m_installation.versionAt(m_installation.currentFolder()))
        return;
    LaunchRecord record = m_installation.record();
    if (record.trying == here) {
        record.trying.clear();
        record.tries = 0;
        m_installation.keep(record);
    }
    if (m_installation.versionAt(m_installation.provenFolder()) != here)
        m_installation.prove(here);
}

std::optional<Launcher::WentBack> Launcher::takeWentBack() const
{
    LaunchRecord record = m_installation.record();
    if (record.wentBackFrom.isEmpty())
        return std::nullopt;
    const WentBack wentBack{record.wentBackFrom, record.wentBackTo};
    // Only the return is cleared; the version stays in `refused`.
    record.wentBackFrom.clear();
    record.wentBackTo.clear();
    m_installation.keep(record);
    return wentBack;
}

} // namespace corvane
