#include "card/ConversationFace.h"

#include "card/PageAddress.h"
#include "card/PageBridge.h"
#include "card/PageFiles.h"
#include "card/VisualPrefs.h"
#include "link/PageLanguage.h"
#include "platform/Defaults.h"
#include "platform/Dictation.h"
#include "platform/PocketRecognizer.h"
#include "store/Desktop.h"
#include "store/Store.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSaveFile>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

namespace corvane {

namespace {

// Offers the page the handler it posts to, over the web channel; messages posted before the
// channel is up wait in a queue. Every message travels as JSON text, so the application reads
// exactly what the page wrote.
QString shimScript()
{
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    return QString::fromUtf8(channel.readAll()) + QStringLiteral(R"(
(function () {
    var bridge = null, waiting = [];
    function post(message) {
        var text;
        try { text = JSON.stringify(message); } catch (e) { return; }
        if (typeof text !== 'string') return;
        if (bridge) bridge.post(text); else waiting.push(text);
    }
    var handler = Object.freeze({ postMessage: post });
    window.webkit = window.webkit || {};
    window.webkit.messageHandlers = Object.freeze({ corvane: handler });
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.corvane;
        waiting.forEach(function (text) { bridge.post(text); });
        waiting = [];
    });
})();
)");
}

} // namespace

// The page's answers to the engine: where it may go, new windows, file fields.
//
// The engine calls a page's own navigations by script link clicks too, so a navigation counts
// as the user's only when the user has just clicked or pressed a key in the page: each such
// action lets one address out to the desktop browser. New windows carry the engine's own word
// on whether the user asked for them.
class FacePage : public QWebEnginePage {
public:
    // How long after the user's click or key its navigation may come.
    static constexpr int kUserActionMs = 1000;

    FacePage(QWebEngineProfile &profile, Store &store, QUrl runner, PageFiles &files, QWebEngineView *view)
        : QWebEnginePage(&profile, view), m_store(store), m_runner(std::move(runner)), m_files(files)
    {
        // No window ever opens inside the application: a new window the user asked for goes
        // to the desktop browser instead, and nothing opens for the rest.
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            if (!request.isUserInitiated() || !PageAddress::opensOutside(request.requestedUrl()))
                return;
            m_userAction = QDeadlineTimer(0);
            openOutside(request.requestedUrl());
        });
        // The page's input arrives at a child of the view, made and remade by the engine.
        view->installEventFilter(this);
        for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->installEventFilter(this);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const bool clicked = type == NavigationTypeLinkClicked && isMainFrame && !m_userAction.hasExpired();
        // One action, one navigation: whatever the page does next is its own doing.
        if (clicked)
            m_userAction = QDeadlineTimer(0);
        switch (PageAddress::route(url, m_runner, clicked, isMainFrame)) {
        case PageAddress::Route::stay: return true;
        case PageAddress::Route::browser: openOutside(url); return false;
        case PageAddress::Route::refuse: return false;
        }
        return false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
            break;
        case QEvent::MouseButtonRelease: m_userAction = QDeadlineTimer(kUserActionMs); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                m_userAction = QDeadlineTimer(kUserActionMs);
            break;
        }
        default: break;
        }
        return QWebEnginePage::eventFilter(watched, event);
    }

    QStringList chooseFiles(FileSelectionMode mode, const QStringList &, const QStringList &) override
    {
        QWebEngineView *view = QWebEngineView::forPage(this);
        return m_files.chooseFiles(view ? view->window() : nullptr, mode == FileSelectUploadFolder,
                                   mode == FileSelectOpenMultiple);
    }

private:
    void openOutside(const QUrl &url)
    {
        if (const auto &desktop = m_store.services().desktop)
            desktop->openUrl(url);
    }

    Store &m_store;
    QUrl m_runner;
    PageFiles &m_files;
    // Until when a navigation counts as the user's; expired when none does.
    QDeadlineTimer m_userAction{0};
};

// Shows that the card is listening: a red dot and a word, over the page's top corner.
class ListeningMark : public QWidget {
public:
    explicit ListeningMark(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(tr("Escuchando"));
        hide();
    }

    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(tr("Escuchando")) + 30, fontMetrics().height() + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setBrush(Theme::danger.dark);
        const double dot = 8;
        painter.drawEllipse(QRectF(10, (height() - dot) / 2, dot, dot));
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(24, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, tr("Escuchando"));
    }
};

QWebEngineProfile &ConversationFace::profile()
{
    static QWebEngineProfile *shared = [] {
        // The pages draw into the window's own picture, like every other widget. Drawn through
        // OpenGL textures instead, a single page switches its whole window to being composed
        // through OpenGL at every frame for good, hidden or not: on a software renderer that
        // costs more than the rest of a zoom frame. Set before the engine and its first view start.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // No storage name: off the record, nothing of it reaches the disk.
        return new QWebEngineProfile(qApp);
    }();
    return *shared;
}

ConversationFace::ConversationFace(Store &store, Endpoint endpoint, QString agentID, QWidget *parent,
                                   std::shared_ptr<PageFiles> files, RecognizerFactory recognizer)
    : QWidget(parent)
    , m_store(store)
    , m_endpoint(std::move(endpoint))
    , m_agentID(std::move(agentID))
    , m_files(files ? std::move(files) : std::make_shared<DesktopPageFiles>())
    , m_recognizer(std::move(recognizer))
{
    setFocusPolicy(Qt::StrongFocus);
    QWebEngineProfile &shared = profile();
    m_view = new QWebEngineView(this);
    m_page = new FacePage(shared, m_store, m_endpoint.base(), *m_files, m_view);
    m_page->setBackgroundColor(ground());

    QWebEngineScript shim;
    shim.setName(QStringLiteral("corvane-bridge"));
    shim.setSourceCode(shimScript());
    shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
    shim.setWorldId(QWebEngineScript::MainWorld);
    shim.setRunsOnSubFrames(false);
    m_page->scripts().insert(shim);

    auto *channel = new QWebChannel(m_page);
    m_bridge = new PageBridge(this);
    m_bridge->onMessage = [this](const QByteArray &json) { received(json); };
    channel->registerObject(QStringLiteral("corvane"), m_bridge);
    m_page->setWebChannel(channel);

    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        // A renderer that died leaves a blank card: start the page again, once the engine let go.
        QTimer::singleShot(0, this, [this] {
            if (!m_closed)
                load();
        });
    });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loading = false;
        m_failed = !ok;
        const QStringList waiting = std::exchange(m_waitingActions, {});
        if (ok)
            for (const QString &action : waiting)
                perform(action);
    });
    m_view->setPage(m_page);
    setFocusProxy(m_view);

    m_mark = new ListeningMark(this);
    m_zoomRest.setSingleShot(true);
    m_zoomRest.setInterval(kStillMs);
    connect(&m_zoomRest, &QTimer::timeout, this, &ConversationFace::settleZoom);
    connect(&platform::Defaults::shared(), &platform::Defaults::changed, this,
            [this] { QTimer::singleShot(0, this, &ConversationFace::pushPrefs); });
    // A page that could not load, as happens while the runner is away, loads again once it is back.
    m_comeback.setUpdate([this] {
        if (m_store.phase.get() == Phase::ready() && m_failed)
            load();
    });
    m_comeback.track();
    // After the card has given the face its look, so the first address already carries it.
    QTimer::singleShot(0, this, &ConversationFace::load);
}

ConversationFace::~ConversationFace()
{
    close();
}

void ConversationFace::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_dictation.reset();
    m_bridge->onMessage = nullptr;
    m_page->setWebChannel(nullptr);
    m_view->stop();
}

// ---- Page ----

QMap<QString, QString> ConversationFace::prefs() const
{
    return VisualPrefs::forPage(platform::Defaults::shared(), m_agentID, m_look, m_store.isLocal());
}

void ConversationFace::load()
{
    if (m_closed)
        return;
    m_sentPrefs = prefs();
    const QString language = pageLanguage();
    const QUrl address = PageAddress::login(m_endpoint, m_agentID, language, m_sentPrefs);
    if (address.isValid())
        m_view->load(address);
}

void ConversationFace::setLook(const QString &look)
{
    if (look == m_look)
        return;
    m_look = look;
    m_page->setBackgroundColor(ground());
    update();
    pushPrefs();
}

QColor ConversationFace::ground() const
{
    // Until the card gives its look, the face takes the appearance it inherits.
    if (m_look == u"dark" || m_look == u"light")
        return Theme::tile.resolve(m_look == u"dark");
    return Theme::tile.resolve(this);
}

void ConversationFace::pushPrefs()
{
    const QMap<QString, QString> current = prefs();
    if (current == m_sentPrefs || m_closed)
        return;
    m_sentPrefs = current;
    QVariantMap argument;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        argument.insert(it.key(), it.value());
    call(QStringLiteral("corvanePrefs"), argument);
}

void ConversationFace::call(const QString &function, const QVariantMap &argument)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(argument)).toJson(QJsonDocument::Compact);
    evaluate(QStringLiteral("window.%1 && window.%1(%2)").arg(function, QString::fromUtf8(json)));
}

void ConversationFace::perform(const QString &action)
{
    if (m_loading) {
        m_waitingActions.append(action);
        return;
    }
    // Through a JSON array, so the page gets the plain text correctly quoted.
    const QByteArray json = QJsonDocument(QJsonArray{action}).toJson(QJsonDocument::Compact);
    evaluate(QStringLiteral("window.corvaneAction && window.corvaneAction(%1[0])").arg(QString::fromUtf8(json)));
}

void ConversationFace::evaluate(const QString &script)
{
    if (!m_closed)
        m_page->runJavaScript(script, QWebEngineScript::MainWorld);
}

// ---- Messages ----

void ConversationFace::received(const QByteArray &json)
{
    // Only the runner's own page speaks for the card.
    if (m_closed || !PageAddress::staysInside(m_page->url(), m_endpoint.base()))
        return;
    if (const std::optional<PageMessage::Message> message = PageMessage::parse(json, m_agentID))
        handle(*message);
}

void ConversationFace::handle(const PageMessage::Message &message)
{
    using namespace PageMessage;
    std::visit(
        [this](const auto &m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Terminal>) {
                if (onTerminal)
                    onTerminal();
            } else if constexpr (std::is_same_v<T, Escape>) {
                m_store.escape();
            } else if constexpr (std::is_same_v<T, Reload>) {
                load();
            } else if constexpr (std::is_same_v<T, ScheduleDraft>) {
                if (!m_store.agent(m_agentID))
                    return;
                RoutineRequest request;
                request.agentID = m_agentID;
                request.prompt = m.prompt;
                m_store.setRoutineDraft(request);
            } else if constexpr (std::is_same_v<T, Suggestion>) {
                RoutineRequest request;
                request.offer = m.offer;
                m_store.setRoutineDraft(request);
            } else if constexpr (std::is_same_v<T, Focus>) {
                m_store.focus(m.agentID);
            } else if constexpr (std::is_same_v<T, NewAgent>) {
                newAgent(m);
            } else if constexpr (std::is_same_v<T, FileSheet>) {
                if (onFileSheet)
                    onFileSheet(m.open);
            } else if constexpr (std::is_same_v<T, Save>) {
                save(m);
            } else if constexpr (std::is_same_v<T, OpenFile>) {
                openFile(m);
            } else if constexpr (std::is_same_v<T, Dictate>) {
                dictate(m);
            }
        },
        message);
}

void ConversationFace::newAgent(const PageMessage::NewAgent &request)
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    const std::optional<Agent> &agent = m_store.agent(m_agentID);
    std::optional<QString> project;
    if (request.project) {
        for (const Project &known : snapshot.projects)
            if (known.id == *request.project)
                project = known.id;
    }
    NewAgentRequest sheet;
    sheet.kind = agent && agent->kind == Agent::Kind::codex ? Agent::Kind::codex : Agent::Kind::claude;
    // The folder is the project's folder the agent belongs to, named as the project names it,
    // not the agent's working folder on the runner's disk.
    if (project) {
        sheet.projectID = project;
        if (agent && agent->projectId == *project)
            sheet.folder = agent->folder;
    } else if (agent) {
        sheet.projectID = agent->projectId;
        sheet.folder = agent->folder;
    }
    sheet.prompt = request.prompt;
    sheet.name = request.name;
    m_store.setNewAgent(sheet);
}

void ConversationFace::save(const PageMessage::Save &file)
{
    const QString suggested = QFileInfo(file.name).fileName();
    // The card may go while the user picks the place: the file is written all the same, and only
    // the store, which outlives every card, hears of a failure.
    m_files->chooseSavePath(
        window(), suggested, [store = QPointer<Store>(&m_store), data = file.data](const QString &path) {
            QSaveFile out(path);
            if ((!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) && store)
                store->setProblem(tr("No pude guardar %1: %2").arg(QFileInfo(path).fileName(), saveFailure(out, path)));
        });
}

QString ConversationFace::saveFailure(const QSaveFile &out, const QString &path)
{
    // The platform's own error text is English; the user is told the likely cause in Spanish.
    if (out.error() == QFileDevice::OpenError) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (!folder.isDir())
            return tr("la carpeta ya no existe.");
        if (!folder.isWritable())
            return tr("no tienes permiso para escribir en esa carpeta.");
    }
    return tr("no se pudo escribir el archivo ahí.");
}

void ConversationFace::openFile(const PageMessage::OpenFile &request)
{
    auto beep = [this] {
        if (const auto &desktop = m_store.services().desktop)
            desktop->beep();
    };
    if (!m_store.isLocal())
        return beep();
    QStringList roots;
    if (const std::optional<Agent> &agent = m_store.agent(m_agentID)) {
        roots << agent->cwd;
        for (const Project &project : m_store.snapshot.peek().projects)
            if (project.id == agent->projectId)
                roots << project.path;
    }
    const QString path = request.path;
    switch (PageFiles::opening(path, roots)) {
    case PageFiles::Opening::refuse: return beep();
    case PageFiles::Opening::reveal: return m_files->reveal(path);
    case PageFiles::Opening::open: break;
    }
    if (request.with == u"finder")
        m_files->reveal(path);
    else if (request.with != u"vscode" || !m_files->openInEditor(path))
        m_files->open(path);
}

// ---- Dictation ----

platform::Dictation &ConversationFace::dictation()
{
    if (!m_dictation) {
        std::unique_ptr<platform::Recognizer> recognizer = m_recognizer
            ? m_recognizer()
            : std::make_unique<platform::PocketRecognizer>();
        m_dictation = std::make_unique<platform::Dictation>(std::move(recognizer), [] { return pageLanguage(); });
        m_dictation->onUpdate = [this](const QVariantMap &event) {
            if (event.contains(QStringLiteral("listening")))
                showListening(event.value(QStringLiteral("listening")).toBool());
            call(QStringLiteral("corvaneDictation"), event);
        };
    }
    return *m_dictation;
}

void ConversationFace::dictate(const PageMessage::Dictate &request)
{
    if (!request.on) {
        if (m_dictation)
            m_dictation->stop();
        return;
    }
    // The microphone is only ever on for the card the user is looking at and working in.
    if (!mayListen || !mayListen()) {
        call(QStringLiteral("corvaneDictation"), {{QStringLiteral("listening"), false}});
        return;
    }
    dictation().start(request.language);
}

bool ConversationFace::listening() const
{
    return m_dictation && m_dictation->listening();
}

void ConversationFace::checkListening()
{
    if (listening() && (!mayListen || !mayListen()))
        m_dictation->stop();
}

void ConversationFace::showListening(bool on)
{
    m_mark->setVisible(on);
    if (on) {
        m_mark->resize(m_mark->sizeHint());
        m_mark->move(width() - m_mark->width() - 10, 10);
        m_mark->raise();
    }
}

// ---- Zoom ----

void ConversationFace::setZoom(double zoom)
{
    if (zoom <= 0 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    if (!isVisible()) {
        settleZoom();
        return;
    }
    if (!m_still) {
        // The page would lay itself out again at every step of the zoom: it waits, shown as
        // a picture, until the camera rests.
        m_stillImage = m_view->grab();
        m_still = true;
        m_view->hide();
    }
    update();
    m_zoomRest.start();
}

void ConversationFace::takeZoom(double zoom)
{
    if (zoom <= 0)
        return;
    m_zoom = zoom;
    settleZoom();
}

void ConversationFace::settleZoom()
{
    m_zoomRest.stop();
    // The engine's range; below it the board shows the far summary anyway.
    m_view->setZoomFactor(std::clamp(m_zoom, 0.25, 5.0));
    if (m_still) {
        m_still = false;
        m_view->setGeometry(rect());
        m_stillImage = QPixmap();
        m_view->show();
        update();
    }
}

void ConversationFace::resizeEvent(QResizeEvent *)
{
    // A resized page lays itself out again and its surface is made anew: while the camera
    // moves, only the still follows the size.
    if (!m_still)
        m_view->setGeometry(rect());
    if (m_mark->isVisible())
        m_mark->move(width() - m_mark->width() - 10, 10);
}

void ConversationFace::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        checkListening();
}

void ConversationFace::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    checkListening();
}

void ConversationFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_still && !m_stillImage.isNull()) {
        // Plain scaling: the still only stands in while the camera moves, and smooth scaling of
        // twenty page-sized pictures costs more than a frame.
        painter.drawPixmap(rect(), m_stillImage);
        return;
    }
    painter.fillRect(rect(), ground());
}

} // namespace corvane
