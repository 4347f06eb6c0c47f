#pragma once

#include "link/Observation.h"

#include <QWidget>

class QVBoxLayout;

namespace corvane {

class LaunchNote;
class Store;
class UpdateEngine;
class UpdateNotice;

// The column of small notices at the foot of the sidebar, above the accounts: accounts close
// to a usage limit, the notes of the version just installed, the update's state, a remote
// runner that is behind, and a copy that cannot update itself. Rebuilt when what it reads
// changes; the update notice itself stays and follows the engine.
class SidebarNotices : public QWidget {
    Q_OBJECT
public:
    SidebarNotices(Store &store, UpdateEngine &updates, LaunchNote &launch, QWidget *parent = nullptr);

private:
    void rebuild();
    void scheduleRebuild();

    Store &m_store;
    UpdateEngine &m_updates;
    LaunchNote &m_launch;
    QVBoxLayout *m_before; // limit notices and the installed card
    QVBoxLayout *m_after; // server and location notices
    UpdateNotice *m_updateNotice;
    TrackingHandle m_tracking;
    bool m_pending = false;
};

} // namespace corvane
