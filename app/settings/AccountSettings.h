#pragma once

#include "link/Observation.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

class PillToggle;
class SettingsGroup;
class Store;
struct Account;

// The accounts pane: what the runner does when an account reaches its usage
// limit (both settings live in the runner and follow its snapshot), and the
// runner's accounts as cards, two to a row.
class AccountSettings : public QWidget {
    Q_OBJECT
public:
    explicit AccountSettings(Store &store, QWidget *parent = nullptr);

    // The accounts an agent can be moved between: signed-in Claude accounts.
    static int switchableCount(const QList<Account> &accounts);

    PillToggle *switchToggle() const { return m_switch; }
    PillToggle *waitToggle() const { return m_wait; }
    SettingsGroup *limitGroup() const { return m_limits; }

private:
    void showSnapshot();
    void showAccounts(const QList<Account> &accounts);

    Store &m_store;
    QVBoxLayout *m_column;
    SettingsGroup *m_limits = nullptr;
    SettingsGroup *m_accounts = nullptr;
    QStringList m_accountIDs;
    PillToggle *m_switch = nullptr;
    PillToggle *m_wait = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
