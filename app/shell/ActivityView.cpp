#include "shell/ActivityView.h"

#include "card/ConversationFace.h"
#include "link/PageLanguage.h"
#include "mascot/ZozevView.h"
#include "shell/ShellLog.h"
#include "store/Store.h"
#include "ui/CentredParagraph.h"
#include "ui/Look.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QApplication>
#include <QNetworkRequest>
#include <QPainter>
#include <QStackedLayout>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace corvane {

std::chrono::milliseconds ActivityView::loadTimeout = Endpoint::timeout;

namespace {

// The widest a problem's title and message are before they wrap.
constexpr int problemWidth = 420;

// Chromium's code for a load that a newer load or a stop cancelled.
constexpr int abortedCode = -3;

// The cause of a failed load in the user's words: the web engine describes it with its own
// English codes ("net::ERR_CONNECTION_REFUSED"), which go to the log.
QString loadFailure(QWebEngineLoadingInfo::ErrorDomain domain, int code)
{
    if (domain == QWebEngineLoadingInfo::DnsErrorDomain)
        return ActivityView::tr("No se encontró el servidor.");
    if (domain == QWebEngineLoadingInfo::CertificateErrorDomain)
        return ActivityView::tr("El certificado del servidor no es válido.");
    if (domain == QWebEngineLoadingInfo::ConnectionErrorDomain) {
        switch (code) {
        case -102: // refused
        case -109: // address unreachable
            return ActivityView::tr("No se pudo conectar con Corvane.");
        case -7: // timed out
        case -118: // connection timed out
            return ActivityView::tr("Se agotó el tiempo de espera de la solicitud.");
        case -100: // closed
        case -101: // reset
        case -324: // empty response
            return ActivityView::tr("Se cortó la conexión con Corvane.");
        default: break;
        }
    }
    return ActivityView::tr("No se pudo cargar la página.");
}

// The ground of the page's problem, in the tile colour of the look shown now.
class TileGround : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::tile.resolve(this)); }
};

} // namespace

ActivityView::ActivityView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setMinimumSize(640, 520);
    setWindowTitle(tr("Actividad"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_web)
            m_web->stop();
        setFailure(tr("Se agotó el tiempo de espera de la solicitud."));
    });
    connect(&Look::shared(), &Look::changed, this, [this](bool dark) {
        if (!m_web)
            return;
        m_web->page()->setBackgroundColor(Theme::tile.resolve(dark));
        load();
    });
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
}

ActivityView::~ActivityView() = default;

QWebEngineProfile &ActivityView::profile()
{
    // The cards' pages and this one share one off-the-record profile: one login for the runner.
    return ConversationFace::profile();
}

QUrl ActivityView::url(const Endpoint &endpoint, const QString &look, const QString &lang)
{
    QUrlQuery nextQuery;
    nextQuery.addQueryItem(QStringLiteral("activity"), QStringLiteral("1"));
    nextQuery.addQueryItem(QStringLiteral("lang"), lang);
    nextQuery.addQueryItem(QStringLiteral("look"), look);
    QUrl next;
    next.setPath(QStringLiteral("/"));
    next.setQuery(nextQuery);
    QString nextText = next.toString(QUrl::FullyEncoded);
    if (nextText.isEmpty())
        nextText = QStringLiteral("/");

    QUrl login = endpoint.address(QStringLiteral("login"));
    // Values go in fully encoded, so the next page's "&" and "=" stay inside "next".
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(endpoint.token())));
    query.addQueryItem(QStringLiteral("next"), QString::fromLatin1(QUrl::toPercentEncoding(nextText)));
    login.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return login.isValid() ? login : endpoint.base();
}

ActivityView::Outcome ActivityView::outcome(QWebEngineLoadingInfo::LoadStatus status,
                                            QWebEngineLoadingInfo::ErrorDomain domain, int code,
                                            const QString &errorString)
{
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus: return {};
    case QWebEngineLoadingInfo::LoadSucceededStatus: return {Outcome::Kind::clear, {}};
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
    }
    // A load that a newer one replaced is no failure.
    if (code == abortedCode)
        return {};
    if ((domain == QWebEngineLoadingInfo::HttpErrorDomain || domain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        && code >= 400)
        return {Outcome::Kind::fail, tr("Corvane respondió %1.").arg(code)};
    qCInfo(shellLog) << "the activity page did not load:" << domain << code << errorString;
    return {Outcome::Kind::fail, loadFailure(domain, code)};
}

QString ActivityView::look() const
{
    return Look::shared().dark() ? QStringLiteral("dark") : QStringLiteral("light");
}

void ActivityView::rebuild()
{
    const Phase phase = m_store.phase();
    const std::optional<Endpoint> endpoint = m_store.endpoint();
    const Shows shows = phase.kind() == Phase::Kind::failed ? Shows::failed
        : endpoint                                          ? Shows::page
                                                            : Shows::connecting;
    // The page stays while the connection lasts, through its drops; another connection has its
    // own page, also when it was found in the same turn as the last one ended.
    if (shows == Shows::page && m_shows == Shows::page && m_web && endpoint == m_pageRunner) {
        // A page that failed, as it does while the runner is away, loads again once it is back.
        if (m_failure && phase == Phase::ready())
            tryAgain();
        return;
    }
    m_shows = shows;
    m_pageRunner = shows == Shows::page ? endpoint : std::nullopt;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_timeout.stop();
    m_loadedAttempt = -1;
    m_failure.reset();

    QWidget *content = nullptr;
    switch (shows) {
    case Shows::failed:
        content = problem(
            tr("No se pudo conectar con %1").arg(m_store.connectionNameInText()), phase.message(),
            [this] { m_store.connectRunner(); }, new QWidget);
        break;
    case Shows::connecting: content = connecting(); break;
    case Shows::page: {
        content = new QWidget;
        auto *stack = new QStackedLayout(content);
        stack->setStackingMode(QStackedLayout::StackAll);
        m_web = new QWebEngineView;
        auto *page = new QWebEnginePage(&profile(), m_web);
        page->setBackgroundColor(Theme::tile.resolve(this));
        m_web->setPage(page);
        connect(page, &QWebEnginePage::loadingChanged, this, &ActivityView::report);
        m_overlay = problem(
            tr("No se pudo abrir la actividad"), {}, [this] { tryAgain(); }, new TileGround);
        m_overlay->hide();
        stack->addWidget(m_web);
        stack->addWidget(m_overlay);
        load();
        break;
    }
    }
    m_content = content;
    layout()->addWidget(content);
}

void ActivityView::load()
{
    const std::optional<Endpoint> endpoint = m_store.endpoint.peek();
    if (!m_web || !endpoint)
        return;
    const QString current = look();
    if (current == m_loadedLook && m_attempt == m_loadedAttempt)
        return;
    m_loadedLook = current;
    m_loadedAttempt = m_attempt;
    m_web->load(url(*endpoint, current, pageLanguage()));
    m_timeout.start(loadTimeout);
}

void ActivityView::tryAgain()
{
    setFailure(std::nullopt);
    ++m_attempt;
    load();
}

void ActivityView::report(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        m_timeout.stop();
    const Outcome result = outcome(info.status(), info.errorDomain(), info.errorCode(), info.errorString());
    // Applied after the web view's own signal has returned, in the order reported.
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            if (result.kind == Outcome::Kind::fail)
                setFailure(result.message);
            else if (result.kind == Outcome::Kind::clear)
                setFailure(std::nullopt);
        },
        Qt::QueuedConnection);
}

void ActivityView::setFailure(std::optional<QString> failure)
{
    m_failure = std::move(failure);
    if (!m_overlay)
        return;
    if (auto *message = m_overlay->findChild<QLabel *>(QStringLiteral("message")))
        message->setText(m_failure.value_or(QString()));
    m_overlay->setVisible(m_failure.has_value());
    // The page stays loaded under the problem, hidden.
    if (m_web)
        m_web->setVisible(!m_failure);
}

QWidget *ActivityView::problem(const QString &title, const QString &message, std::function<void()> retry, QWidget *box)
{
    auto *outer = new QVBoxLayout(box);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(Space::lg);
    column->addWidget(new ZozevView(96, ZozevMood::stopped), 0, Qt::AlignHCenter);
    column->addWidget(new CentredParagraph(title, problemWidth, TextSize::title, QFont::DemiBold), 0, Qt::AlignHCenter);
    auto *text = new CentredParagraph(message, problemWidth, TextSize::body, QFont::Normal, BUI::text2);
    text->setObjectName(QStringLiteral("message"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto *again = new PillButton(tr("Reintentar"), PillButton::Kind::primary);
    connect(again, &QPushButton::clicked, this, std::move(retry));
    column->addWidget(again, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    return box;
}

QWidget *ActivityView::connecting()
{
    auto *box = new QWidget;
    auto *outer = new QVBoxLayout(box);
    outer->addStretch(1);
    outer->addWidget(new ZozevView(96, ZozevMood::working), 0, Qt::AlignHCenter);
    outer->addSpacing(Space::lg);
    outer->addWidget(new ToneLabel(tr("Conectando…"), TextSize::body, QFont::Normal, BUI::text2), 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return box;
}

} // namespace corvane
