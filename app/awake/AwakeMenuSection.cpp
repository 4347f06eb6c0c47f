/*
 * Builds the keep-awake part of a menu and rebuilds it whenever the tracker reports a change. Each
 * rebuild deletes the section's own actions and creates new ones from Awake's current values,
 * while the user's choices go straight back to Awake. No action survives a rebuild, so none should
 * be kept elsewhere.
 */
#include "awake/AwakeMenuSection.h"

#include "awake/Awake.h"
#include "ui/SettingsButton.h"

#include <QActionGroup>
#include <QMenu>

namespace corvane {

QKeySequence sleepDisplayKeys()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P);
}

AwakeMenuSection::AwakeMenuSection(QMenu *menu, Awake &awake, bool settingsLink, MenuFace face)
    : QObject(menu)
    , m_menu(menu)
    , m_awake(awake)
    , m_settingsLink(settingsLink)
    , m_face(face)
    , m_tracker(new UpdateTracker(this))
{
    m_tracker->setUpdate([this] { rebuild(); });
    m_tracker->track();
}

AwakeMenuSection::~AwakeMenuSection()
{
    // The actions are children of the menu and may already have gone with it; their QPointers are
    // then null and the delete does nothing.
    for (const QPointer<QAction> &item : std::as_const(m_items))
        delete item.data();
}

void AwakeMenuSection::rebuild()
{
    // Rebuilt in place: the items stay where the menu's owner put the section.
    QAction *before = nullptr;
    // The neighbour after the section has to be found before the old items are deleted. On the
    // first build, or when the section comes last, it stays null and insertAction() appends.
    if (!m_items.isEmpty()) {
        const QList<QAction *> all = m_menu->actions();
        const qsizetype last = all.indexOf(m_items.last());
        before = last >= 0 && last + 1 < all.size() ? all[last + 1] : nullptr;
    }
    for (const QPointer<QAction> &item : std::as_const(m_items))
        delete item.data();
    m_items.clear();
    const auto add = [this, before](QAction *action) {
        m_menu->insertAction(before, action);
        m_items.append(action);
        return action;
    };

    // The summary may carry an agent's name: its "&" would mark a mnemonic.
    QAction *summary = add(new QAction(menuLabel(m_awake.summary(), m_face), m_menu));
    summary->setEnabled(false);

    // The group belongs to the summary action, so it goes away with it on the next rebuild.
    auto *modes = new QActionGroup(summary);
    const AwakeMode current = m_awake.mode();
    for (const AwakeMode mode : allAwakeModes) {
        QAction *item = add(new QAction(title(mode), m_menu));
        item->setCheckable(true);
        item->setChecked(mode == current);
        modes->addAction(item);
        connect(item, &QAction::triggered, &m_awake, [this, mode] { m_awake.choose(mode); });
    }

    QAction *display = add(new QAction(tr("Dejar que se apague la pantalla"), m_menu));
    display->setCheckable(true);
    display->setChecked(m_awake.allowDisplaySleep());
    // Connected after setChecked(), so that setting the initial tick does not save the setting and
    // refresh Awake.
    connect(display, &QAction::toggled, &m_awake, [this](bool on) { m_awake.setAllowDisplaySleep(on); });

    QAction *sleepNow = add(new QAction(tr("Apagar la pantalla ahora"), m_menu));
    sleepNow->setShortcut(sleepDisplayKeys());
    connect(sleepNow, &QAction::triggered, &m_awake, [this] { m_awake.sleepDisplay(); });

    if (m_settingsLink) {
        QAction *settings = add(new QAction(tr("Ajustes de energía…"), m_menu));
        connect(settings, &QAction::triggered, this, [] { SettingsButton::open(QStringLiteral("energy")); });
    }
}

} // namespace corvane
