#pragma once

#include "link/Observation.h"
#include "updates/LimitNotice.h"
#include "updates/Release.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <variant>

class QVBoxLayout;

namespace corvane {

class Ticking;

class LaunchNote;
class Store;
class UpdateEngine;
class UpdateNotice;

// The column of small notices at the foot of the sidebar, above the accounts: accounts close
// to a usage limit, the notes of the version just installed, the update's state, a remote
// runner that is behind, and a copy that cannot update itself. Built again when what it reads
// changes, keeping every notice that still says the same (so a snapshot that changes none of
// them, as a rename does, leaves the column as it stands); the update notice itself stays and
// follows the engine. A notice that was not there before fades in, and the column grows or
// shrinks smoothly to its new content.
class SidebarNotices : public QWidget {
    Q_OBJECT
public:
    // `whatsNew` is the page that tells what each version brought; the details link to it.
    SidebarNotices(Store &store, UpdateEngine &updates, LaunchNote &launch, QUrl whatsNew = {},
                   QWidget *parent = nullptr);

    // The notices that are fading in right now.
    QList<QWidget *> arriving() const;

private:
    // What a notice says: it is made again only when this changes.
    using Says = std::variant<std::monostate, LimitLook, Release>;
    // A notice the column should show, in order.
    struct Wanted {
        QString key; // which notice it is
        Says says;
        QVBoxLayout *layout;
        std::function<QWidget *()> make;
    };
    // A notice the column shows.
    struct Standing {
        QString key;
        Says says;
        QVBoxLayout *layout;
        QPointer<QWidget> widget;
    };
    QList<Wanted> wanted();
    void rebuild();
    void scheduleRebuild();
    void arrive(QWidget *notice);
    void resizeSmoothly();

    Store &m_store;
    UpdateEngine &m_updates;
    LaunchNote &m_launch;
    QUrl m_whatsNew;
    QVBoxLayout *m_before; // limit notices and the installed card
    QVBoxLayout *m_after; // server and location notices
    Ticking *m_ticking; // the clock, while a limit notice's window is to renew
    UpdateNotice *m_updateNotice;
    QList<Standing> m_standing;
    QPropertyAnimation m_resize{this, "maximumHeight"};
    TrackingHandle m_tracking;
    bool m_pending = false;
};

} // namespace corvane
