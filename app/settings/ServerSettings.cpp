/*
 * Lists the runners with their controls, takes a new one through a form, and removes one after
 * asking. The list is rebuilt from the store when the tracker runs its update, while the add form
 * is redrawn by one method from its fields, a testing flag and the last result. Adding keeps the
 * key under a fresh id before the server enters the saved list; removing stops using the server,
 * deletes its key and then drops the entry. The form for a new key opens under the list and closes
 * once another runner is in use.
 */
#include "settings/ServerSettings.h"

#include "link/Names.h"

#include "link/Guarded.h"
#include "platform/Keychain.h"
#include "settings/ServerAddress.h"
#include "settings/ServerKey.h"
#include "settings/ServerKeyForm.h"
#include "store/Desktop.h"
#include "store/MakerSite.h"
#include "store/Store.h"
#include "ui/HandCursor.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillField.h"
#include "ui/SettingsBlocks.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLineEdit *field(const QString &placeholder, const QString &name)
{
    auto *field = new PillField;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    return field;
}

// Runner texts and the user's names are shown as they are, never as markup.
ToneLabel *plainLabel(const QString &text, qreal size, const AdaptiveColor &tone)
{
    auto *label = new ToneLabel(text, size, QFont::Normal, tone);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ServerSettings::ServerSettings(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // Two empty layouts hold places in the column: the list and the key form are made and replaced
    // later, yet stay above the hint and the add form.
    m_listHolder = new QVBoxLayout;
    m_listHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_listHolder);
    m_keyHolder = new QVBoxLayout;
    m_keyHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_keyHolder);
    m_hint = new QWidget;
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(12, 0, 12, 0);
    hint->setSpacing(6);
    // The text takes the line and the link follows it, no wider than its words.
    hint->addWidget(
        plainLabel(tr("Instala Corvane en tu servidor y agrégalo aquí. El mismo tablero, con los agentes allá."),
                   TextSize::body, BUI::text2),
        1);
    m_installGuide = new QPushButton(tr("Cómo instalarlo"));
    m_installGuide->setFlat(true);
    m_installGuide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_installGuide->setFont(Painting::font(TextSize::body, QFont::Medium));
    m_installGuide->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    HandCursor::install(m_installGuide);
    connect(m_installGuide, &QPushButton::clicked, this,
            [this] { m_store.services().desktop->openUrl(makerSite(QStringLiteral("servidor"))); });
    hint->addWidget(m_installGuide, 0, Qt::AlignVCenter);
    column->addWidget(m_hint);

    auto *form = new QWidget;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    m_name = field(tr("Mi servidor"), tr("Nombre"));
    m_address = field(QStringLiteral("https://192.168.1.20:7777"), tr("Dirección"));
    m_key = field(tr("Contenido de ~/.corvane/token"), tr("Clave"));
    m_key->setEchoMode(QLineEdit::Password);
    m_warning = plainLabel(
        tr("Sin https la clave viaja sin cifrar. Usa Tailscale con https o un túnel SSH a 127.0.0.1."), TextSize::small,
        Theme::amber);
    m_status = plainLabel({}, TextSize::small, BUI::text2);
    m_save = new PillButton(tr("Probar y guardar"), PillButton::Kind::primary);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_status, 1);
    actions->addWidget(m_save, 0, Qt::AlignVCenter);
    // The casts give the braces one element type; line edits and labels would not deduce to a
    // common one.
    for (QWidget *each : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_address),
                          static_cast<QWidget *>(m_key), static_cast<QWidget *>(m_warning)})
        fields->addWidget(each);
    fields->addLayout(actions);
    auto *add = new SettingsGroup(tr("Agregar servidor"));
    add->addItem(new SettingsBlock(form));
    column->addWidget(add);

    for (QLineEdit *each : {m_name, m_address, m_key}) {
        connect(each, &QLineEdit::textChanged, this, &ServerSettings::showForm);
        // Return in any field sends the form, as the button does, once it can be sent.
        connect(each, &QLineEdit::returnPressed, m_save, [this] {
            if (m_save->isEnabled())
                m_save->click();
        });
    }
    // The returned task is dropped here: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_save, &QPushButton::clicked, this, [this] { testAndSave(); });

    // Set up once the layouts and the hint exist, since showServers fills the first holder and
    // shows or hides the hint.
    m_tracker.setUpdate([this] { showServers(); });
    m_tracker.track();
    showForm();
}

void ServerSettings::showServers()
{
    const QList<Server> &servers = m_store.servers.get();
    // No id means this computer is in use: the first row then gets the chip, and the comparison
    // below matches no saved server.
    const std::optional<QUuid> &current = m_store.serverID.get();
    // The old list goes later: one of its buttons may be what is calling.
    if (m_list) {
        // Hidden at once because the deletion waits for the event loop, and until then both lists
        // would show together.
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = new SettingsGroup(tr("Tus servidores"));
    m_list->addItem(new SettingsRow(tr("Este equipo"), tr("Los agentes corren en este equipo"),
                                    QStringLiteral("laptopcomputer"),
                                    current ? new StatusChip(tr("Disponible"), StatusChip::Tone::plain)
                                            : new StatusChip(tr("En uso"), StatusChip::Tone::ok)));
    for (const Server &server : servers) {
        auto *controls = new QWidget;
        auto *row = new QHBoxLayout(controls);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        if (current == server.id) {
            row->addWidget(new StatusChip(tr("En uso"), StatusChip::Tone::ok));
            // A key the server no longer takes is mended here, without adding the server again.
            auto *changing = new PillButton(tr("Cambiar clave…"), PillButton::Kind::soft);
            // The server is captured by value, as the store's list may change while the button
            // lives. The opener is noted after changeKey, because that call may close another
            // server's form and give focus to the opener noted before.
            connect(changing, &QPushButton::clicked, this, [this, server, changing] {
                changeKey(server);
                m_keyOpener = changing;
            });
            row->addWidget(changing);
        }
        auto *forget = new PillButton(tr("Quitar…"), PillButton::Kind::soft);
        connect(forget, &QPushButton::clicked, this, [this, server] { remove(server); });
        row->addWidget(forget);
        auto *entry = new SettingsRow(server.name, server.url, QStringLiteral("server.rack"), controls);
        // Names and addresses are the user's text, never markup.
        for (QLabel *label : entry->findChildren<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        m_list->addItem(entry);
    }
    m_listHolder->addWidget(m_list);
    m_hint->setVisible(servers.isEmpty());
    // The form for a new key serves the server in use only.
    if (m_keyForm && m_keyForm->server() != current)
        closeKeyForm();
}

void ServerSettings::changeKey(const Server &server)
{
    // A second press for the same server keeps the open form and the text typed in it; a form for
    // another server is replaced.
    if (m_keyForm && m_keyForm->server() != server.id)
        closeKeyForm();
    if (!m_keyForm) {
        m_keyForm = new ServerKeyForm(m_store, server);
        connect(m_keyForm, &ServerKeyForm::done, this, &ServerSettings::closeKeyForm);
        m_keyHolder->addWidget(m_keyForm);
    }
    m_keyForm->keyField()->setFocus();
}

void ServerSettings::closeKeyForm()
{
    // The keyboard goes back to the button that opened the form, not to the window's first control.
    if (m_keyForm && m_keyOpener && m_keyForm->isAncestorOf(QApplication::focusWidget()))
        m_keyOpener->setFocus();
    // Later: the form may be what is calling.
    if (m_keyForm) {
        m_keyForm->hide();
        m_keyForm->deleteLater();
    }
    // Cleared now, while the widget still waits for deletion, so the next changeKey builds a new
    // form instead of focusing the hidden one.
    m_keyForm = nullptr;
}

void ServerSettings::showForm()
{
    const bool missing = m_name->text().isEmpty() || m_address->text().isEmpty() || m_key->text().isEmpty();
    const QString missingText = tr("Escribe el nombre, la dirección y la clave para probarlo.");
    // Judged again at each redraw, so the warning follows the address as it is typed: plain http
    // to another host shows it, https or localhost hides it.
    m_warning->setVisible(ServerAddress::sendsKeyInClear(m_address->text()));
    m_save->setEnabled(!missing && !m_testing);
    m_save->setToolTip(missing ? missingText : QString());
    // A result outranks the testing text and the hint about empty fields. It stays while the user
    // types, until the next test resets it.
    if (m_result) {
        m_status->setText(*m_result);
        m_status->setTone(m_failed ? Theme::danger : BUI::text2);
    } else if (m_testing) {
        m_status->setText(tr("Probando…"));
        m_status->setTone(BUI::text2);
    } else {
        m_status->setText(missing ? missingText : QString());
        m_status->setTone(BUI::text3);
    }
}

void ServerSettings::setResult(const QString &text, bool failed)
{
    m_result = text;
    m_failed = failed;
    // A result also ends the test, which lets the redraw enable the button again if the three
    // fields are filled.
    m_testing = false;
    showForm();
}

QCoro::Task<> ServerSettings::testAndSave()
{
    const std::optional<QUrl> address = ServerAddress::parse(m_address->text());
    if (!address) {
        setResult(tr("Esa dirección no es válida."), true);
        co_return;
    }
    m_result.reset();
    m_testing = true;
    showForm();
    // Made before the test because the key is kept under this id before the server is in the list;
    // after a failure the id is simply dropped, and the next try makes another.
    const QUuid id = QUuid::createUuid();
    QCoro::Task<std::optional<QString>> keeping = ServerKey::testAndKeep(this, m_store.services().secrets, *address,
                                                                         m_key->text(), id);
    if (const std::optional<QString> failure = co_await std::move(keeping)) {
        setResult(*failure, true);
        co_return;
    }
    // The name and the address as they read now, once the runner took the key.
    const Server server{id, m_name->text(), m_address->text()};
    // Read after the wait, so servers added or removed while the test ran are respected.
    QList<Server> servers = m_store.servers.peek();
    servers.append(server);
    m_store.setServers(servers);
    m_store.saveServers();
    // Clearing fires textChanged while the testing flag is still up, so these redraws leave the
    // button disabled. The result comes last and covers the hint that the empty fields would
    // otherwise bring.
    for (QLineEdit *each : {m_name, m_address, m_key})
        each->clear();
    setResult(tr("Listo. Elígelo arriba de la barra lateral."), false);
}

// Takes the server by value: the coroutine outlives the click, and the button holding the captured
// entry may be deleted while it waits.
QCoro::Task<> ServerSettings::remove(Server server)
{
    // Decides only whether the question carries the warning; what is in use is read again after
    // the answer.
    const bool inUse = m_store.serverID.peek() == server.id;
    std::vector<ConfirmRequest::Fact> facts;
    if (inUse)
        facts.push_back({.symbol = QStringLiteral("laptopcomputer"),
                         .text = tr("Es el que estás usando: el tablero vuelve a este equipo."),
                         .warns = true});
    facts.push_back({.symbol = QStringLiteral("key"),
                     .text = tr("Se borra su clave de este equipo. Para volver a usarlo, agrégalo otra vez.")});
    facts.push_back({.symbol = QStringLiteral("server.rack"), .text = tr("Sus agentes siguen en el servidor.")});
    Store &store = m_store;
    // The pane may close while the question is open; the Store stays.
    const QString title = tr("¿Quitar «%1»?").arg(Names::inLine(server.name));
    QCoro::Task<bool> asking = store.confirm(title, {}, tr("Quitar servidor"), true, std::move(facts), std::nullopt);
    // The store is the guarded owner and is reached through a local reference, so nothing after
    // this wait uses a member of the pane.
    const bool confirmed = co_await guarded(&store, std::move(asking));
    if (!confirmed)
        co_return;
    // Another runner may have been chosen while the question was open, so this is checked now. The
    // board leaves the server before its key and entry go.
    if (store.serverID.peek() == server.id)
        store.use(std::nullopt);
    // The entry goes whether or not the key could be deleted.
    const std::shared_ptr<platform::SecretStore> secrets = store.services().secrets;
    QCoro::Task<std::optional<QString>> removing = secrets->remove(server.id);
    co_await guarded(&store, std::move(removing));
    // Read after the last wait, so changes made meanwhile are kept; if the id is already gone,
    // nothing is removed.
    QList<Server> servers = store.servers.peek();
    servers.removeIf([&](const Server &each) { return each.id == server.id; });
    store.setServers(servers);
    store.saveServers();
}

} // namespace corvane
