#pragma once

#include "ui/MenuSections.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace corvane {

class Awake;
class UpdateTracker;

// The keys that turn the screen off now, from the application's menu.
QKeySequence sleepDisplayKeys();

// The keep-awake section of a menu, shown in the application's menu and in the
// tray's: the summary line, the six modes with the current one checked, the
// display-sleep switch, "Apagar la pantalla ahora" and, where `settingsLink` is
// set, "Ajustes de energía…". Its items follow Awake while the menu lives.
class AwakeMenuSection : public QObject {
    Q_OBJECT
public:
    AwakeMenuSection(QMenu *menu, Awake &awake, bool settingsLink, MenuFace face = MenuFace::drawn);
    // Takes its items out of the menu.
    ~AwakeMenuSection() override;

private:
    void rebuild();

    QMenu *m_menu;
    Awake &m_awake;
    bool m_settingsLink;
    MenuFace m_face;
    QList<QPointer<QAction>> m_items;
    UpdateTracker *m_tracker;
};

} // namespace corvane
