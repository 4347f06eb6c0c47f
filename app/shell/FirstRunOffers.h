#pragma once

#include "link/Snapshot.h"
#include "ui/SheetQueue.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace corvane {

namespace platform {
class Defaults;
}
class Store;

// Whether the application may post notifications, read afresh on request.
class NotificationAccess {
public:
    enum class State { granted, denied, notAsked, unknown };
    virtual ~NotificationAccess() = default;
    virtual QCoro::Task<State> refresh() = 0;
};

// The three sheets the main window offers on its own, each at most once and
// in order: the permission sheet, the welcome sheet on a local setup without
// projects, and the layout guide once agents of two projects exist and no
// other first-run or request sheet is up. The window presents what these ask
// for and reruns the offers on the changes that can make them hold.
class FirstRunOffers : public QObject {
    Q_OBJECT
public:
    FirstRunOffers(Store &store, platform::Defaults &defaults, QObject *parent = nullptr);

    // The permission sheet is up (the window sets it back when the sheet closes).
    bool accessIntro() const { return m_accessIntro; }
    void setAccessIntro(bool shown);
    // The permission sheet's request, for the sheet queue.
    SheetSource<AccessIntroRequest> accessIntroSource();

    // Once per installation: reads the notification permission and asks for
    // the permission sheet unless it is granted. `canGrant`: the sheet can change
    // something here (a permission is missing and the desktop has a place to grant
    // it); without it nothing is asked and the offer waits for a later start.
    QCoro::Task<> startUp(bool canGrant, NotificationAccess &access);
    // Run when the phase or the permission sheet changes; whether it offered.
    bool offerWelcome();
    // Run when the projects in use or the welcome sheet change; whether it offered.
    bool offerLayoutGuide();

    // The number of distinct projects among the snapshot's agents.
    static int projectsInUse(const Snapshot &snapshot);

    // The pause before the layout guide opens; tests shorten it.
    static std::chrono::milliseconds layoutGuideDelay;

    static const QString accessIntroShownKey, welcomeShownKey, layoutGuideShownKey;

signals:
    void accessIntroChanged(bool shown);
    void layoutGuideWanted();

private:
    Store &m_store;
    platform::Defaults &m_defaults;
    bool m_accessIntro = false;
};

} // namespace corvane
