/*
 * Shows the runner's browser configuration and sends the user's edits back as whole
 * configurations. An edit goes through change(), which applies it to a copy of the current values,
 * keeps the copy in m_wanted, updates the controls and starts sendQueued() unless a request is
 * already out. While m_wanted is set it covers the snapshot's values, so the controls do not jump
 * back before the runner has answered. The template field is not sent at each keystroke but
 * through saveTemplate(), on Return, on losing the focus and when the pane is destroyed.
 */
#include "settings/BrowserSettings.h"

#include "link/Guarded.h"
#include "store/Store.h"
#include "ui/PillField.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"
#include "ui/ToneNote.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// One value in three roles: the menu entry, what goes out as "search", and the test for whether
// the template field is shown and saved.
const QString kCustom = QStringLiteral("custom");

// A coroutine of its own, so the request's values live in its frame and not
// in a lambda that may be gone before it resumes.
QCoro::Task<> put(Endpoint runner, Body body)
{
    // Named, not a temporary of the awaited call: the compiler mishandles those across a suspension.
    const std::optional<Body> sent = std::move(body);
    co_await runner.call(QByteArrayLiteral("PUT"), QStringLiteral("api/settings/browser"), sent);
}

ToneLabel *note(const QString &text, qreal size, const AdaptiveColor &tone)
{
    auto *label = new ToneLabel(text, size, QFont::Normal, tone);
    label->setWordWrap(true);
    label->setContentsMargins(12, 0, 12, 0);
    return label;
}

} // namespace

BrowserSettings::BrowserSettings(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto *agents = new SettingsGroup;
    m_enabled = new PillToggle(tr("Dar un navegador a los agentes"));
    // clicked comes from the user alone, while setChecked() in showConfig() would also emit
    // toggled: connected to that, a snapshot that flips the switch would be sent back as an edit.
    connect(m_enabled, &PillToggle::clicked, this,
            [this](bool on) { change([on](BrowserConfig &config) { config.enabled = on; }); });
    agents->addItem(new SettingsRow(tr("Dar un navegador a los agentes"),
                                    tr("Cada agente tiene su propio navegador para abrir tu app, revisar páginas y "
                                       "tomar capturas. Lo ves en vivo en su tarjeta."),
                                    QStringLiteral("globe"), m_enabled));
    m_visible = new PillToggle(tr("Mostrar la ventana del navegador"));
    connect(m_visible, &PillToggle::clicked, this,
            [this](bool on) { change([on](BrowserConfig &config) { config.visible = on; }); });
    agents->addItem(new SettingsRow(tr("Mostrar la ventana del navegador"),
                                    tr("Apagado, el navegador trabaja sin ventana y solo lo ves en la tarjeta."),
                                    QStringLiteral("macwindow"), m_visible));
    column->addWidget(agents);

    m_unavailable = new ToneNote(QStringLiteral("exclamationmark.triangle.fill"),
                                 tr("Necesita Node.js en este equipo. Instálalo (por ejemplo, el paquete nodejs) y "
                                    "vuelve a abrir Corvane."),
                                 TextSize::body, Theme::amber);
    m_unavailable->setContentsMargins(12, 0, 12, 0);
    column->addWidget(m_unavailable);

    m_search = new SelectMenu({{QStringLiteral("duckduckgo"), QStringLiteral("DuckDuckGo")},
                               {QStringLiteral("google"), QStringLiteral("Google")},
                               {QStringLiteral("bing"), QStringLiteral("Bing")},
                               {QStringLiteral("brave"), QStringLiteral("Brave")},
                               {QStringLiteral("kagi"), QStringLiteral("Kagi")},
                               {QStringLiteral("ecosia"), QStringLiteral("Ecosia")},
                               {kCustom, tr("Otro…")}});
    connect(m_search, &SelectMenu::activated, this, [this](const QVariant &value) {
        change([search = value.toString()](BrowserConfig &config) { config.search = search; });
    });
    auto *search = new SettingsGroup(
        tr("Buscador"),
        tr("Google suele pedir captchas a los navegadores automáticos; DuckDuckGo y Brave casi nunca."));
    search->addItem(new SettingsRow(tr("Busca con"), {}, QStringLiteral("magnifyingglass"), m_search));
    auto *templateColumn = new QWidget;
    auto *templateLayout = new QVBoxLayout(templateColumn);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->setSpacing(6);
    m_template = new PillField;
    m_template->setPlaceholderText(QStringLiteral("https://buscador.example/search?q=%s"));
    m_template->setAccessibleName(tr("Dirección"));
    m_template->setText(current().customSearch.value_or(QString()));
    m_template->installEventFilter(this);
    connect(m_template, &QLineEdit::returnPressed, this, &BrowserSettings::saveTemplate);
    m_templateWarning = new ToneLabel(tr("Pon %s donde va lo que se busca, como en el ejemplo."), TextSize::small,
                                      QFont::Normal, Theme::amber);
    m_templateWarning->setWordWrap(true);
    connect(m_template, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An empty field gets no warning, because saveTemplate() takes it as having no template.
        m_templateWarning->setVisible(!text.isEmpty() && !text.contains(QLatin1String("%s")));
    });
    m_templateWarning->hide();
    templateLayout->addWidget(m_template);
    templateLayout->addWidget(m_templateWarning);
    m_templateBlock = new SettingsBlock(templateColumn);
    search->addItem(m_templateBlock);
    column->addWidget(search);

    column->addWidget(note(tr("Abrir páginas y leerlas no pide permiso. Hacer clic, escribir, subir archivos o correr "
                              "código en una página sí, según los permisos de cada agente. Con clic derecho en un "
                              "proyecto lo enciendes o apagas solo para él. Los cambios se aplican a los agentes que "
                              "arranques o reanudes después."),
                           TextSize::small, BUI::text2));

    // Tracking starts last, when the widgets that showConfig() touches have all been made.
    m_tracker.setUpdate([this] { snapshotArrived(); });
    m_tracker.track();
}

// This body runs before the members and the child widgets go, so the field's text can still be
// read here.
BrowserSettings::~BrowserSettings()
{
    // The field loses the focus as it goes, after this pane's own members.
    m_template->removeEventFilter(this);
    // Closing the window while the template field holds an edit keeps it.
    saveTemplate();
}

// A missing and an empty template both leave custom_search out. A template is sent even while
// another engine is chosen, so that switching engines does not drop it from the configuration.
Body BrowserSettings::body(const BrowserConfig &config)
{
    Body body{{QStringLiteral("enabled"), config.enabled},
              {QStringLiteral("visible"), config.visible},
              {QStringLiteral("search"), config.search}};
    if (config.customSearch && !config.customSearch->isEmpty())
        body.append({QStringLiteral("custom_search"), *config.customSearch});
    return body;
}

// Falls back in order: the pending values, the snapshot's, then a default BrowserConfig when the
// snapshot carries none.
BrowserConfig BrowserSettings::current() const
{
    return m_wanted.value_or(m_store.snapshot.peek().browserSettings.value_or(BrowserConfig{}));
}

// A snapshot that arrives during a request may be older than the edit, so m_wanted stays until one
// comes with no request out. The end of a request does not clear it, only this method does.
void BrowserSettings::snapshotArrived()
{
    static_cast<void>(m_store.snapshot.get()); // observed: the next snapshot runs this again
    // A snapshot that comes after the last request has ended carries the runner's word.
    if (!m_sending)
        m_wanted.reset();
    showConfig();
}

void BrowserSettings::showConfig()
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    const BrowserConfig config = current();
    m_enabled->setChecked(config.enabled);
    m_visible->setChecked(config.visible);
    // Turning the browser off greys this switch out but leaves its value in the configuration, so
    // it comes back as it was.
    m_visible->setEnabled(config.enabled);
    m_unavailable->setVisible(snapshot.browserAvailable == false);
    m_search->setSelection(config.search);
    m_templateBlock->setVisible(config.search == kCustom);
}

// Edits build on each other: if the user turns the browser off and then changes the engine before
// the first request ends, the second edit starts from m_wanted, which already has the browser off,
// and the next body carries both. That second call only sets m_queued; the loop in sendQueued()
// picks it up.
void BrowserSettings::change(const std::function<void(BrowserConfig &)> &edit)
{
    BrowserConfig config = current();
    edit(config);
    // Set before showConfig(), which reads it through current().
    m_wanted = config;
    showConfig();
    m_queued = true;
    if (!m_sending)
        sendQueued();
}

// change() starts this only while m_sending is false, so one loop runs at a time. m_queued is a
// flag and not a count: three edits during a request lead to one more request, with the last
// values. A QCoro task starts at once and goes on when its returned object is dropped, so the
// caller need not keep it.
QCoro::Task<> BrowserSettings::sendQueued()
{
    m_sending = true;
    // The store outlives the pane; the pane may close while a request is out.
    Store &store = m_store;
    QPointer<BrowserSettings> self(this);
    while (self && self->m_queued) {
        // Cleared before the wait, so that an edit made during it sets the flag again and brings
        // another round. Clearing it afterwards would lose that edit.
        self->m_queued = false;
        // m_wanted has a value here: change() sets it before m_queued, and snapshotArrived()
        // leaves it alone while m_sending is true.
        const Body sent = body(*self->m_wanted);
        // Each piece named, not a temporary of the awaited expression (see put()).
        QCoro::Task<> request = store.attempt([sent](Endpoint runner) { return put(std::move(runner), sent); });
        co_await guarded(&store, std::move(request));
    }
    if (self)
        self->m_sending = false;
}

// Return and the loss of focus after it both end here; the second finds the text already in the
// configuration and sends nothing. An empty field counts as equal to a missing template.
void BrowserSettings::saveTemplate()
{
    const BrowserConfig config = current();
    const QString text = m_template->text();
    if (config.search != kCustom || text == config.customSearch.value_or(QString()))
        return;
    change([text](BrowserConfig &edited) {
        edited.customSearch = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
}

bool BrowserSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched: it goes on to the field, which still has to handle its own loss
    // of focus.
    if (watched == m_template && event->type() == QEvent::FocusOut)
        saveTemplate();
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane
