#include "settings/AccountSettings.h"

#include "link/Account.h"
#include "store/Store.h"
#include "ui/PillToggle.h"
#include "ui/SettingsBlocks.h"
#include "ui/StatusChip.h"

#include <QLabel>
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

    // Rebuilt whole from each snapshot; the switches take the runner's values.
    // The old groups go later: a switch of theirs may be what is calling.
    for (QWidget *old : {static_cast<QWidget *>(m_limits), static_cast<QWidget *>(m_accounts)}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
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
    m_column->addWidget(m_limits);

    m_accounts = new SettingsGroup(tr("Cuentas"));
    for (const Account &account : snapshot.accounts) {
        const bool codex = account.providerOrClaude() == Account::Provider::codex;
        QString about = codex ? QStringLiteral("Codex") : QStringLiteral("Claude");
        if (account.auth && account.auth->email)
            about += QStringLiteral(" · ") + *account.auth->email;
        auto *chip = account.signedIn() ? new StatusChip(tr("Con sesión"), StatusChip::Tone::ok)
                                        : new StatusChip(tr("Sin sesión"), StatusChip::Tone::plain);
        auto *row = new SettingsRow(account.label, about, QStringLiteral("person.crop.circle"), chip);
        // Runner texts are shown as they are, never as markup.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        m_accounts->addItem(row);
    }
    m_accounts->setVisible(!snapshot.accounts.isEmpty());
    m_column->addWidget(m_accounts);
}

} // namespace corvane
