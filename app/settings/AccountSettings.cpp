#include "settings/AccountSettings.h"

#include "link/Account.h"
#include "mascot/AccountDetail.h"
#include "store/Store.h"
#include "ui/PillToggle.h"
#include "ui/SettingsBlocks.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace corvane {

AccountSettings::AccountSettings(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);
    m_tracker.setUpdate([this] { showSnapshot(); });
    m_tracker.track();
}

int AccountSettings::switchableCount(const QList<Account> &accounts)
{
    return int(std::count_if(accounts.begin(), accounts.end(), [](const Account &account) {
        return account.providerOrClaude() == Account::Provider::claude && account.signedIn();
    }));
}

void AccountSettings::showSnapshot()
{
    const Snapshot &snapshot = m_store.snapshot.get();
    const bool canSwitch = switchableCount(snapshot.accounts) >= 2;

    // The switches are rebuilt from each snapshot and take the runner's values.
    SettingsGroup *old = m_limits;
    const QWidget *focused = old ? QApplication::focusWidget() : nullptr;
    const bool switchFocused = focused && focused == m_switch;
    const bool waitFocused = focused && focused == m_wait;
    m_limits = new SettingsGroup(
        tr("Al llegar al límite"),
        canSwitch ? tr("Cuando una cuenta de Claude pasa del 95 %, el agente termina su turno y sigue en la cuenta con "
                       "más espacio, en la misma conversación. Codex se queda en su cuenta.")
                  : tr("Necesitas dos cuentas de Claude con sesión para que un agente pueda pasar de una a otra."));
    m_switch = new PillToggle(tr("Pasar a otra cuenta"));
    m_switch->setChecked(snapshot.autoSwitch.value_or(false));
    m_switch->setEnabled(canSwitch);
    connect(m_switch, &PillToggle::toggled, this, [this](bool on) { m_store.setAutoSwitch(on); });
    m_limits->addItem(
        new SettingsRow(tr("Pasar a otra cuenta"), tr("Antes de que el agente se quede sin respuesta"), {}, m_switch));
    // The runner stores whether to stop; the switch says whether to go on.
    m_wait = new PillToggle(tr("Seguir cuando se renueve"));
    m_wait->setChecked(!snapshot.stopAtLimit.value_or(false));
    connect(m_wait, &PillToggle::toggled, this, [this](bool on) { m_store.setStopAtLimit(!on); });
    m_limits->addItem(new SettingsRow(tr("Seguir cuando se renueve"),
                                      tr("Si no pasa a otra cuenta, espera la renovación del límite y sigue con la "
                                         "misma tarea. Detenerlo cancela la espera"),
                                      {}, m_wait));
    m_column->insertWidget(0, m_limits);
    // The new switch takes the focus before the old one hides: a hidden focus would pass to the
    // account cards, and the scroll area would follow it away from the switch just pressed.
    if (switchFocused)
        m_switch->setFocus();
    if (waitFocused)
        m_wait->setFocus();
    // The old group goes later: a switch of its own may be what is calling.
    if (old) {
        old->hide();
        old->deleteLater();
    }

    showAccounts(snapshot.accounts);
}

void AccountSettings::showAccounts(const QList<Account> &accounts)
{
    // Each card follows its own account; the grid is built again only when the list changes.
    QStringList ids;
    for (const Account &account : accounts)
        ids.append(account.id);
    if (m_accounts && ids == m_accountIDs)
        return;
    m_accountIDs = ids;
    if (m_accounts) {
        m_accounts->hide();
        m_accounts->deleteLater();
    }
    m_accounts = new SettingsGroup(tr("Cuentas"));
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(1, 1);
    for (int i = 0; i < ids.size(); ++i)
        cells->addWidget(new AccountDetail(m_store, ids[i], std::nullopt, grid), i / 2, i % 2, Qt::AlignTop);
    m_accounts->addItem(grid);
    m_accounts->setVisible(!ids.isEmpty());
    m_column->addWidget(m_accounts);
}

} // namespace corvane
