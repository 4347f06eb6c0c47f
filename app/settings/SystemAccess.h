#pragma once

#include "settings/PermissionState.h"

#include <QObject>

#include <functional>

namespace corvane {

// The permission states as last read from the desktop, read again each time the application
// becomes active: a notification server started or a microphone plugged in while Corvane was
// in the background shows when the user comes back, without reopening anything.
class SystemAccess : public QObject {
    Q_OBJECT
public:
    explicit SystemAccess(std::function<PermissionFacts()> probe, QObject *parent = nullptr);

    // The process's one instance, reading the real desktop.
    static SystemAccess &shared();

    const PermissionFacts &facts() const { return m_facts; }
    PermissionState state(Permission permission) const { return permissionState(permission, m_facts); }

    // Reads the facts again; `changed` only when one of them moved.
    void refresh();

signals:
    void changed();

private:
    std::function<PermissionFacts()> m_probe;
    PermissionFacts m_facts;
};

} // namespace corvane
