/*
 * Shows a window-modal sheet around the terminal session in which an account signs in, and keeps
 * it in step with the store. The constructor builds the widgets; refresh then decides from the
 * endpoint, the connection phase and the user's consent whether the terminal, the warning or the
 * reconnecting note shows. It runs as the tracker's update and again when the user chooses to go
 * on. The terminal widget comes from a function passed in by the caller, and LoginTexts holds the
 * wording and the test for unencrypted connections.
 */
#include "sheets/LoginSheet.h"

#include "link/Names.h"

#include "store/Store.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int loginWidth = 680;
constexpr int loginHeight = 440;

// The dark rounded ground of the terminal.
class TerminalGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::lg), Theme::terminal.resolve(this));
    }
};

} // namespace

namespace LoginTexts {

namespace {

QString tr(const char *text)
{
    // Free functions have no tr() of their own class, so the translation context is named by hand.
    return QCoreApplication::translate("LoginSheet", text);
}

} // namespace

QString title(const std::optional<Account> &account)
{
    return tr("Iniciar sesión en %1").arg(account ? Names::inLine(account->label) : tr("la cuenta"));
}

QString explanation(const std::optional<Account> &account)
{
    // Any other provider, and an account that is gone, gets the Claude text below.
    if (account && account->provider == Account::Provider::codex)
        return tr("Es el inicio de sesión oficial de Codex con tu cuenta de ChatGPT. Corvane no ve tu contraseña ni "
                  "tu clave.");
    return tr("Es el inicio de sesión oficial de Claude. Corvane no ve tu contraseña ni tu clave.");
}

QString button(const std::optional<Account> &account)
{
    return account && account->signedIn() ? tr("Listo") : tr("Cerrar");
}

bool crossesUnencrypted(const Endpoint &runner)
{
    const QUrl &base = runner.base();
    if (base.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = base.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    const QHostAddress address(host);
    return address.isNull() || !address.isLoopback();
}

QString unencryptedWarning()
{
    return tr("Este servidor usa http sin cifrar: lo que escribas en esta terminal, como códigos o claves, cruza la "
              "red sin protección.");
}

} // namespace LoginTexts

LoginSheet::LoginSheet(Store &store, LoginRequest request, SessionTerminal terminal, QWidget *parent)
    : QDialog(parent), m_store(store), m_request(std::move(request)), m_makeTerminal(std::move(terminal))
{
    setWindowModality(Qt::WindowModal);
    auto *done = new QWidget;
    auto *row = new QHBoxLayout(done);
    row->setContentsMargins(0, 0, 0, 0);
    m_done = new PillButton(LoginTexts::button(account()), PillButton::Kind::primary);
    m_done->setDefault(true);
    row->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, &LoginSheet::finish);

    // content() also sets m_explanation, m_area, m_notice and m_away.
    m_frame = new SheetScaffold({LoginTexts::title(account()), loginWidth, false, nullptr, content(), nullptr, done});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    setFixedSize(loginWidth, loginHeight);

    // Must stay after the widgets are built, as refresh uses them without null checks.
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

LoginSheet::~LoginSheet() = default;

std::optional<Account> LoginSheet::account() const
{
    // Looked up by id on each call, so the label and the sign-in state follow the snapshot.
    for (const Account &account : m_store.snapshot.get().accounts)
        if (account.id == m_request.accountID)
            return account;
    return std::nullopt;
}

QString LoginSheet::title() const
{
    return LoginTexts::title(account());
}

QWidget *LoginSheet::content()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::lgPlus);
    m_explanation = new ToneLabel(QString(), TextSize::body, QFont::Normal, BUI::text2);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);

    m_area = new TerminalGround;
    auto *area = new QVBoxLayout(m_area);
    area->setContentsMargins(Space::mdPlus, Space::mdPlus, Space::mdPlus, Space::mdPlus);
    column->addWidget(m_area, 1);

    m_notice = new QWidget;
    auto *notice = new QVBoxLayout(m_notice);
    notice->setSpacing(Space::lg);
    auto *text = new ToneLabel(LoginTexts::unencryptedWarning(), TextSize::body, QFont::Medium, Theme::amber);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    notice->addStretch(1);
    notice->addWidget(text);
    auto *goOn = new PillButton(tr("Abrir la terminal igualmente"), PillButton::Kind::soft);
    // Buttons in a QDialog are auto-default; with that off, Enter does not trigger this one and
    // going on takes a deliberate press.
    goOn->setAutoDefault(false);
    notice->addWidget(goOn, 0, Qt::AlignHCenter);
    notice->addStretch(1);
    area->addWidget(m_notice);

    // The same words as the sidebar's picker, where the dropped connection also shows.
    auto *away = new ToneLabel(tr("Reconectando…"), TextSize::body, QFont::Medium, Theme::terminalInk);
    away->setAlignment(Qt::AlignCenter);
    area->addWidget(away);
    m_away = away;
    connect(goOn, &QPushButton::clicked, this, [this] {
        // The flag holds for the life of the sheet, so a reconnect does not ask again.
        m_goesOn = true;
        refresh();
    });
    return content;
}

void LoginSheet::refresh()
{
    const std::optional<Account> shown = account();
    m_frame->setTitle(LoginTexts::title(shown));
    setWindowTitle(LoginTexts::title(shown));
    m_explanation->setText(LoginTexts::explanation(shown));
    m_done->setText(LoginTexts::button(shown));

    // The terminal lives while the runner is connected; a new connection opens a new one. A
    // dropped connection keeps its endpoint, but the session's stream ended with it: the
    // terminal goes, and a fresh one attaches to the session once the runner is back.
    const std::optional<Endpoint> &runner = m_store.endpoint.get();
    const bool away = m_store.phase.get().kind() == Phase::Kind::reconnecting;
    // m_terminal is a QPointer and turns null on deletion, so when the endpoint changes while
    // connected, the check at the end of this function opens the new terminal in the same pass.
    if (m_terminal && (m_terminalRunner != runner || away)) {
        delete m_terminal;
        m_terminalRunner.reset();
    }
    const bool warns = runner && LoginTexts::crossesUnencrypted(*runner) && !m_goesOn;
    // Without an endpoint the whole area is hidden, along with the notice and the note inside it.
    m_area->setVisible(runner.has_value());
    m_notice->setVisible(warns);
    // The warning comes before the note, so the two do not show together.
    m_away->setVisible(away && !warns);
    // An open terminal is left alone, so a refresh for some other change does not interrupt the
    // session.
    if (runner && !warns && !away && !m_terminal)
        openTerminal();
}

void LoginSheet::openTerminal()
{
    const std::optional<Endpoint> &runner = m_store.endpoint.peek();
    if (!runner || !m_makeTerminal)
        return;
    m_terminal = m_makeTerminal(*runner, m_request.id, m_area);
    // With no widget made, m_terminalRunner stays unset and the next refresh may try again.
    if (!m_terminal)
        return;
    // Remembers which endpoint the terminal was opened on, for refresh to compare with the current
    // one.
    m_terminalRunner = runner;
    m_area->layout()->addWidget(m_terminal);
    m_terminal->setFocus();
}

void LoginSheet::finish()
{
    // An account that has left the snapshot has nothing to read again, and the sheet just closes.
    if (const std::optional<Account> signingIn = account())
        m_store.refresh(*signingIn);
    accept();
}

} // namespace corvane
