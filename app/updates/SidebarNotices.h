#pragma once

#include "link/Observation.h"

#include <QPropertyAnimation>
#include <QSet>
#include <QUrl>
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
// changes; the update notice itself stays and follows the engine. A notice that was not there
// before fades in, and the column grows or shrinks smoothly to its new content.
class SidebarNotices : public QWidget {
    Q_OBJECT
public:
    // `whatsNew` is the page that tells what each version brought; the details link to it.
    SidebarNotices(Store &store, UpdateEngine &updates, LaunchNote &launch, QUrl whatsNew = {},
                   QWidget *parent = nullptr);

    // The notices that are fading in right now.
    QList<QWidget *> arriving() const;

private:
    void rebuild();
    void scheduleRebuild();
    // Adds a notice to `layout`; one whose `key` was not shown before arrives with a fade.
    void place(QVBoxLayout *layout, QWidget *notice, const QString &key);
    void arrive(QWidget *notice);
    void resizeSmoothly();

    Store &m_store;
    UpdateEngine &m_updates;
    LaunchNote &m_launch;
    QUrl m_whatsNew;
    QVBoxLayout *m_before; // limit notices and the installed card
    QVBoxLayout *m_after; // server and location notices
    UpdateNotice *m_updateNotice;
    QSet<QString> m_shown; // the keys of the notices of the last build
    QSet<QString> m_building;
    QPropertyAnimation m_resize{this, "maximumHeight"};
    TrackingHandle m_tracking;
    bool m_pending = false;
};

} // namespace corvane
