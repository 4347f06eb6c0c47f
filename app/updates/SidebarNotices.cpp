#include "updates/SidebarNotices.h"

#include "store/Desktop.h"
#include "store/Store.h"
#include "ui/Motion.h"
#include "ui/ZozevClock.h"
#include "updates/ColumnNotices.h"
#include "updates/LaunchNote.h"
#include "updates/LimitNotice.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateNotice.h"

#include <QGraphicsOpacityEffect>
#include <QLayoutItem>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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
    , m_ticking(new Ticking(this))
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

QList<SidebarNotices::Wanted> SidebarNotices::wanted()
{
    QList<Wanted> wanted;
    bool renews = false;
    for (const Account &account : m_store.snapshot.get().accounts)
        if (const std::optional<LimitLook> look = limitLook(account)) {
            renews = renews || look->resetsAt;
            wanted.append(
                {u"limit:"_qs + account.id, *look, m_before, [look = *look] { return new LimitNotice(look); }});
        }
    // A window that renews takes its notice away when it does, not at the next snapshot.
    m_ticking->setPace(renews ? std::optional(ZozevPace::second) : std::nullopt);
    if (renews)
        (void)ZozevClock::shared().seconds();
    if (const std::optional<Release> &installed = m_launch.installed())
        wanted.append({u"installed"_qs, *installed, m_before, [this, release = *installed] {
                           std::function<void()> openWhatsNew;
                           if (m_whatsNew.isValid())
                               openWhatsNew = [this] { m_store.services().desktop->openUrl(m_whatsNew); };
                           return installedCard(
                               release, [this] { m_launch.acknowledge(); }, openWhatsNew);
                       }});
    if (const std::optional<QString> behind = m_store.serverBehind())
        wanted.append({u"server:"_qs + *behind, {}, m_after, [this, behind = *behind] {
                           return serverBehindNotice(behind, [this] {
                               m_store.quietServerNotice();
                               scheduleRebuild();
                           });
                       }});
    return wanted;
}

void SidebarNotices::rebuild()
{
    QList<Wanted> next;
    m_tracking = track([&] { next = wanted(); }, [this] { scheduleRebuild(); });
    // One notice per state: a check in a copy that cannot update itself says so in the update
    // notice, and the standing notice saying the same waits until that one goes.
    if (m_updates.misplaced() && m_updateNotice->isHidden())
        next.append({u"misplaced"_qs, {}, m_after, [] { return misplacedNotice(); }});
    const auto same = [](const Wanted &wanted, const Standing &standing) {
        return wanted.key == standing.key && wanted.says == standing.says && standing.widget;
    };
    if (std::ranges::equal(next, m_standing, same))
        return;
    // A notice that still says the same stays; the others are made anew.
    QList<Standing> standing;
    QSet<QString> before;
    for (const Standing &notice : std::as_const(m_standing))
        before.insert(notice.key);
    for (const Wanted &wanted : std::as_const(next)) {
        const auto kept = std::ranges::find_if(m_standing, [&](const Standing &old) { return same(wanted, old); });
        QWidget *widget = kept != m_standing.end() ? std::exchange(kept->widget, nullptr).data() : wanted.make();
        standing.append({wanted.key, wanted.says, wanted.layout, widget});
    }
    for (const Standing &gone : std::as_const(m_standing))
        if (gone.widget) {
            gone.widget->hide();
            gone.widget->deleteLater();
        }
    for (QVBoxLayout *layout : {m_before, m_after})
        while (QLayoutItem *item = layout->takeAt(0))
            delete item;
    for (const Standing &notice : std::as_const(standing)) {
        notice.layout->addWidget(notice.widget);
        // Shown now, in the turn that hid the notice it replaces: a layout shows a new widget only
        // at the next turn, and the column measured in between would shrink under its notices.
        if (notice.widget->isHidden()) {
            notice.widget->show();
            if (!before.contains(notice.key))
                arrive(notice.widget);
        }
    }
    m_standing = std::move(standing);
    resizeSmoothly();
}

} // namespace corvane
