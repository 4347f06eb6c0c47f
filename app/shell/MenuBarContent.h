#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "ui/MenuSections.h"

#include <QList>
#include <QMenu>

#include <functional>
#include <optional>

namespace corvane {

class AwakeMenuSection;
class CorvaneApp;
class Store;

// The agents the tray menu lists: those that wait (needs_you or error), those
// with a result not seen yet, and the other live ones. Disjoint, each in its
// source's order.
struct MenuBarGroups {
    QList<Agent> waiting;
    QList<Agent> fresh;
    QList<Agent> otherLive;
};
MenuBarGroups menuBarGroups(const Store &store);

// The detail of a waiting agent's row: why its turn failed, else its first
// pending question, else none.
std::optional<QString> waitingDetail(const Agent &agent);
// A row's text, on one line: the name, then " · " and the detail cut to 60 characters when
// there is one.
QString menuItemLabel(const Agent &agent, const std::optional<QString> &detail);

// The tray icon's menu, rebuilt from the Store whenever what it read changes. `face`: drawn
// by the application (a click on the icon, a tray that Qt draws itself) or exported to the
// panel that hosts the icon.
class MenuBarContent : public QMenu {
    Q_OBJECT
public:
    MenuBarContent(Store &store, CorvaneApp &app, MenuFace face = MenuFace::drawn, QWidget *parent = nullptr);

private:
    void rebuild();

    Store &m_store;
    CorvaneApp &m_app;
    MenuFace m_face;
    UpdateTracker m_tracker;
    AwakeMenuSection *m_awake = nullptr;
};

} // namespace corvane
