#include "updates/SidebarNotices.h"

#include "store/Desktop.h"
#include "store/Store.h"
#include "ui/ClearLayout.h"
#include "ui/Motion.h"
#include "updates/ColumnNotices.h"
#include "updates/LaunchNote.h"
#include "updates/LimitNotice.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateNotice.h"

#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

QVBoxLayout *stack()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

UpdateNotice::Host noticeHost(Store &store, std::function<void()> openWhatsNew)
{
    UpdateNotice::Host host;
    host.activeNow = [&store] { return store.isLocal() ? store.working() + store.waiting() : 0; };
    host.countLocal = [&store] { return store.localAgentsActive(); };
    host.openWhatsNew = std::move(openWhatsNew);
    return host;
}

} // namespace

SidebarNotices::SidebarNotices(Store &store, UpdateEngine &updates, LaunchNote &launch, QUrl whatsNew, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_updates(updates)
    , m_launch(launch)
    , m_whatsNew(std::move(whatsNew))
    , m_before(stack())
    , m_after(stack())
{
    std::function<void()> openWhatsNew;
    if (m_whatsNew.isValid())
        openWhatsNew = [this] { m_store.services().desktop->openUrl(m_whatsNew); };
    m_updateNotice = new UpdateNotice(updates, noticeHost(store, std::move(openWhatsNew)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 6);
    column->setSpacing(2);
    column->addLayout(m_before);
    column->addWidget(m_updateNotice);
    column->addLayout(m_after);
    connect(&launch, &LaunchNote::changed, this, &SidebarNotices::scheduleRebuild);
    connect(&updates, &UpdateEngine::phaseChanged, this, [this, wasShown = !m_updateNotice->isHidden()]() mutable {
        const bool shown = !m_updateNotice->isHidden();
        if (shown && !wasShown)
            arrive(m_updateNotice);
        // The misplaced notice steps aside while the update notice speaks.
        if (shown != wasShown && m_updates.misplaced())
            scheduleRebuild();
        wasShown = shown;
        resizeSmoothly();
    });
    connect(&m_resize, &QPropertyAnimation::finished, this, [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
    rebuild();
}

QList<QWidget *> SidebarNotices::arriving() const
{
    QList<QWidget *> fading;
    for (QWidget *notice : findChildren<QWidget *>())
        if (notice->graphicsEffect())
            fading.append(notice);
    return fading;
}

void SidebarNotices::scheduleRebuild()
{
    // Several changes in one turn of the event loop rebuild once.
    if (std::exchange(m_pending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        rebuild();
    });
}

void SidebarNotices::place(QVBoxLayout *layout, QWidget *notice, const QString &key)
{
    layout->addWidget(notice);
    // Shown now, in the turn that hid the notice it replaces: a layout shows a new widget only
    // at the next turn, and the column measured in between would shrink under its notices.
    notice->show();
    m_building.insert(key);
    if (!m_shown.contains(key))
        arrive(notice);
}

void SidebarNotices::arrive(QWidget *notice)
{
    // Only once the column stands on screen: the first build appears with the window.
    if (!isVisible())
        return;
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    auto *effect = new QGraphicsOpacityEffect(notice);
    effect->setOpacity(0.0);
    notice->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", notice);
    fade->setEndValue(1.0);
    fade->setDuration(timing.ms);
    fade->setEasingCurve(timing.curve);
    // Done, the effect goes: a notice at rest paints straight into the sidebar.
    connect(fade, &QPropertyAnimation::finished, notice, [notice] { notice->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SidebarNotices::resizeSmoothly()
{
    if (!isVisible())
        return;
    layout()->activate();
    const int from = height();
    const int to = layout()->sizeHint().height();
    if (from == to)
        return;
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    m_resize.stop();
    m_resize.setStartValue(from);
    m_resize.setEndValue(to);
    m_resize.setDuration(timing.ms);
    m_resize.setEasingCurve(timing.curve);
    m_resize.start();
}

void SidebarNotices::rebuild()
{
    clearLayout(m_before);
    clearLayout(m_after);
    m_building.clear();
    m_tracking = track(
        [this] {
            for (const Account &account : m_store.snapshot.get().accounts)
                if (const std::optional<LimitLook> look = limitLook(account))
                    place(m_before, new LimitNotice(*look), u"limit:"_qs + account.id);
            if (const std::optional<Release> &installed = m_launch.installed()) {
                std::function<void()> openWhatsNew;
                if (m_whatsNew.isValid())
                    openWhatsNew = [this] { m_store.services().desktop->openUrl(m_whatsNew); };
                place(m_before,
                      installedCard(
                          *installed, [this] { m_launch.acknowledge(); }, openWhatsNew),
                      u"installed"_qs);
            }
            if (const std::optional<QString> behind = m_store.serverBehind())
                place(m_after,
                      serverBehindNotice(*behind,
                                         [this] {
                                             m_store.quietServerNotice();
                                             scheduleRebuild();
                                         }),
                      u"server:"_qs + *behind);
        },
        [this] { scheduleRebuild(); });
    // One notice per state: a check in a copy that cannot update itself says so in the update
    // notice, and the standing notice saying the same waits until that one goes.
    if (m_updates.misplaced() && m_updateNotice->isHidden())
        place(m_after, misplacedNotice(), u"misplaced"_qs);
    m_shown = std::exchange(m_building, {});
    resizeSmoothly();
}

} // namespace corvane
