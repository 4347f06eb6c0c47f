#include "updates/SidebarNotices.h"

#include "store/Store.h"
#include "updates/ColumnNotices.h"
#include "updates/LaunchNote.h"
#include "updates/LimitNotice.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateNotice.h"

#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QVBoxLayout *stack()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return layout;
}

} // namespace

SidebarNotices::SidebarNotices(Store &store, UpdateEngine &updates, LaunchNote &launch, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_updates(updates)
    , m_launch(launch)
    , m_before(stack())
    , m_after(stack())
    , m_updateNotice(
          new UpdateNotice(updates, [&store] { return store.isLocal() ? store.working() + store.waiting() : 0; }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 6);
    column->setSpacing(2);
    column->addLayout(m_before);
    column->addWidget(m_updateNotice);
    column->addLayout(m_after);
    connect(&launch, &LaunchNote::changed, this, &SidebarNotices::scheduleRebuild);
    rebuild();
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

void SidebarNotices::rebuild()
{
    clear(m_before);
    clear(m_after);
    m_tracking = track(
        [this] {
            for (const Account &account : m_store.snapshot.get().accounts)
                if (const std::optional<LimitLook> look = limitLook(account))
                    m_before->addWidget(new LimitNotice(*look));
            if (const std::optional<Release> &installed = m_launch.installed())
                m_before->addWidget(installedCard(*installed, [this] { m_launch.acknowledge(); }));
            if (const std::optional<QString> behind = m_store.serverBehind())
                m_after->addWidget(serverBehindNotice(*behind, [this] {
                    m_store.quietServerNotice();
                    scheduleRebuild();
                }));
        },
        [this] { scheduleRebuild(); });
    if (m_updates.misplaced())
        m_after->addWidget(misplacedNotice());
}

} // namespace corvane
