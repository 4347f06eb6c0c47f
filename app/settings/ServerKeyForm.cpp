/*
 * Builds a one-field form that replaces the key of a saved server, and runs the save as a
 * coroutine. Typing, the start of a test and its result all lead to one redraw, which derives the
 * button and the status line from the field, the testing flag and the last failure. A save finds
 * the server in the store by its id, checks its address, has the key tested and kept, then
 * reconnects. A failure stays in the form; success, or a server no longer in use, ends with the
 * done signal.
 */
#include "settings/ServerKeyForm.h"

#include "link/Names.h"
#include "settings/ServerAddress.h"
#include "settings/ServerKey.h"
#include "store/Store.h"
#include "ui/PillButton.h"
#include "ui/PillField.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

ServerKeyForm::ServerKeyForm(Store &store, const Server &server, QWidget *parent)
    : QWidget(parent), m_store(store), m_server(server.id)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    auto *key = new PillField;
    key->setPlaceholderText(tr("Contenido de ~/.corvane/token"));
    key->setAccessibleName(tr("Clave nueva"));
    key->setEchoMode(QLineEdit::Password);
    m_key = key;
    fields->addWidget(m_key);
    m_status = new ToneLabel({}, TextSize::small, QFont::Normal, BUI::text2);
    m_status->setWordWrap(true);
    auto *cancel = new PillButton(tr("Cancelar"), PillButton::Kind::soft);
    m_save = new PillButton(tr("Guardar y conectar"), PillButton::Kind::primary);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_status, 1);
    actions->addWidget(cancel, 0, Qt::AlignVCenter);
    actions->addWidget(m_save, 0, Qt::AlignVCenter);
    fields->addLayout(actions);
    auto *group = new SettingsGroup(tr("Clave nueva de «%1»").arg(Names::inLine(server.name)));
    group->addItem(new SettingsBlock(form));
    column->addWidget(group);

    connect(m_key, &QLineEdit::textChanged, this, &ServerKeyForm::showForm);
    // Return acts through the button, so it does nothing while the field is empty or a test runs.
    connect(m_key, &QLineEdit::returnPressed, m_save, [this] {
        if (m_save->isEnabled())
            m_save->click();
    });
    connect(cancel, &QPushButton::clicked, this, &ServerKeyForm::done);
    connect(m_save, &QPushButton::clicked, this, [this] { testAndSave(); });
    showForm();
}

void ServerKeyForm::showForm()
{
    // Being disabled during a test also keeps a second one from starting by click or Return.
    m_save->setEnabled(!m_key->text().isEmpty() && !m_testing);
    // A failure outranks the testing text and stays while the user types, until the next test
    // resets it.
    if (m_failure) {
        m_status->setText(*m_failure);
        m_status->setTone(Theme::danger);
    } else {
        m_status->setText(m_testing ? tr("Probando…") : QString());
        m_status->setTone(BUI::text2);
    }
}

void ServerKeyForm::setResult(const QString &text)
{
    m_failure = text;
    m_testing = false;
    showForm();
}

QCoro::Task<> ServerKeyForm::testAndSave()
{
    // The server as it is saved now: it may have been removed or given another address.
    const QList<Server> &servers = m_store.servers.peek();
    const auto saved = std::find_if(servers.begin(), servers.end(),
                                    [&](const Server &each) { return each.id == m_server; });
    // A server that was removed or is no longer in use closes the form without a message, since
    // there is no connection to mend.
    if (saved == servers.end() || m_store.serverID.peek() != m_server) {
        emit done();
        co_return;
    }
    const std::optional<QUrl> address = ServerAddress::parse(saved->url);
    if (!address) {
        setResult(tr("La dirección de este servidor no es válida."));
        co_return;
    }
    m_failure.reset();
    m_testing = true;
    showForm();
    // This form is the owner: if it is destroyed during the wait, the task ends there and the
    // lines below never touch it.
    QCoro::Task<std::optional<QString>> keeping = ServerKey::testAndKeep(this, m_store.services().secrets, *address,
                                                                         m_key->text(), m_server);
    if (const std::optional<QString> failure = co_await std::move(keeping)) {
        setResult(*failure);
        co_return;
    }
    // The connection reads the key when it starts: a new one takes it.
    m_store.connectRunner();
    emit done();
}

} // namespace corvane
