/*
 * Fills the tray icon's menu from the Store and rebuilds it whole at each change. The agents are
 * first sorted into three groups, and each group becomes a run of rows, followed by the keep-awake
 * section, the update item and the window and quit commands. The tracker calls rebuild() when what
 * it read changes, and opening the menu tracks again to pick up state outside the Store.
 */
#include "shell/MenuBarContent.h"

#include "link/Names.h"

#include "NoticeText.h"
#include "awake/Awake.h"
#include "awake/AwakeMenuSection.h"
#include "card/StatusSummary.h"
#include "mascot/ZozevAvatar.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "store/Store.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QSet>

namespace corvane {

namespace {

QString cut(const QString &text, int count)
{
    return QString::fromStdString(boardkit::NoticeText::cut(text.toStdString(), count));
}

} // namespace

// Pending agents are split by status, then the snapshot adds the live ones not already taken. An
// agent that is both pending and live is therefore listed once, in one of the first two groups.
MenuBarGroups menuBarGroups(const Store &store)
{
    MenuBarGroups groups;
    QSet<QString> pendingIDs;
    for (const Agent &agent : store.pending()) {
        pendingIDs.insert(agent.id);
        // Any other pending status counts as a new result.
        if (agent.status == Status::needsYou || agent.status == Status::error)
            groups.waiting.append(agent);
        else
            groups.fresh.append(agent);
    }
    for (const Agent &agent : store.snapshot.get().agents)
        if (isLive(agent.status) && !pendingIDs.contains(agent.id))
            groups.otherLive.append(agent);
    return groups;
}

std::optional<QString> waitingDetail(const Agent &agent)
{
    // Tested first: a failed agent shows its cause even when it also has permissions pending.
    if (agent.status == Status::error)
        return StatusSummary::cause(agent);
    if (agent.permissions && !agent.permissions->isEmpty())
        return agent.permissions->first().summary();
    return std::nullopt;
}

QString menuItemLabel(const Agent &agent, const std::optional<QString> &detail)
{
    // A menu item is one line: a command of several lines reads as one.
    const QString name = Names::inLine(agent.shownName());
    // Runs of white space, line breaks included, become single spaces: "ls" and "-la" on two lines
    // read "ls -la". A detail of white space alone becomes empty and leaves just the name, without
    // the dot.
    const QString line = detail ? detail->simplified() : QString();
    if (line.isEmpty())
        return name;
    return name + QStringLiteral(" · ") + cut(line, 60);
}

MenuBarContent::MenuBarContent(Store &store, CorvaneApp &app, MenuFace face, QWidget *parent)
    : QMenu(parent), m_store(store), m_app(app), m_face(face)
{
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
    // The update's state is not the Store's: the install item is brought up to date on opening.
    connect(this, &QMenu::aboutToShow, this, [this] { m_tracker.track(); });
}

// Empties the menu and adds everything again, so no action pointer may be kept from one rebuild to
// the next.
void MenuBarContent::rebuild()
{
    delete m_awake;
    // Cleared at once because keep-awake may be absent this time, and the next rebuild deletes
    // this pointer again.
    m_awake = nullptr;
    clear();
    // Agent text is plain: "&" would otherwise mark a mnemonic.
    const auto row = [this](const Agent &agent, const QString &text) {
        // The agents belong to a list local to rebuild(), so the action keeps its own copy of the
        // id for a later click.
        QAction *action = addAction(menuLabel(text, m_face), this,
                                    [this, id = agent.id] { m_store.openFromNotification(id); });
        action->setIcon(QPixmap::fromImage(ZozevAvatar::image(
            ZozevLook::of(agent), 16, ZozevLevel::chip, moodFor(agent.status), isDark(this), devicePixelRatioF())));
    };

    // Disabled, as it is a line to read and not a command.
    addAction(m_store.summary())->setEnabled(false);
    const MenuBarGroups groups = menuBarGroups(m_store);
    // An empty group adds neither rows nor its heading.
    if (!groups.waiting.isEmpty()) {
        addMenuSection(this, tr("Te esperan"), m_face);
        for (const Agent &agent : groups.waiting)
            row(agent, menuItemLabel(agent, waitingDetail(agent)));
    }
    if (!groups.fresh.isEmpty()) {
        addMenuSection(this, tr("Resultados nuevos"), m_face);
        for (const Agent &agent : groups.fresh)
            row(agent, menuItemLabel(agent, agent.said(60)));
    }
    if (!groups.otherLive.isEmpty()) {
        addSeparator();
        for (const Agent &agent : groups.otherLive)
            row(agent, tr("%1: %2").arg(Names::inLine(agent.shownName()), label(agent.status)));
    }
    if (auto *awake = Awake::of(m_store)) {
        addMenuSection(this, tr("Mantener despierto"), m_face);
        m_awake = new AwakeMenuSection(this, *awake, true, m_face);
    }
    addSeparator();
    // The item exists only while an update is ready, and its version is the one read at this
    // rebuild.
    if (const auto version = m_app.updates().readyVersion()) {
        addAction(tr("Instalar Corvane %1…").arg(*version), this, [this] {
            m_app.openWindow(QStringLiteral("main"));
            m_app.updates().check();
        });
    }
    addAction(tr("Abrir Corvane"), this, [this] { m_app.openWindow(QStringLiteral("main")); });
    addAction(tr("Salir"), this, [this] { m_app.delegate().requestQuit(); });
}

} // namespace corvane
