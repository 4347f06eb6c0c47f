#include "updates/WelcomeSheet.h"

#include "link/Names.h"

#include "link/Guarded.h"
#include "link/Plural.h"
#include "link/RunnerError.h"
#include "mascot/ZozevView.h"
#include "store/Store.h"
#include "ui/ClearLayout.h"
#include "ui/CutLabel.h"
#include "ui/FormTextField.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/RecheckButton.h"
#include "ui/Sending.h"
#include "ui/SettingsBlocks.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/TickStyle.h"
#include "ui/ToneLabel.h"
#include "updates/NoticeParts.h"
#include "updates/WelcomeRules.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

using NoticeParts::label;

constexpr int sheetWidth = 560;
constexpr int sideMargin = 22;

const QString claudeInstall = QStringLiteral("curl -fsSL https://claude.ai/install.sh | bash");
const QString codexInstall = QStringLiteral("npm i -g @openai/codex");

// A line in a tone of the look it is shown in, taken again when the look changes.
QLabel *toned(const QString &text, qreal pointSize, const AdaptiveColor &tone)
{
    return new ToneLabel(text, pointSize, QFont::Normal, tone);
}

// One agent tool: installed or not, signed in or not, and the one step forward.
QWidget *readinessRow(Store &store, const QString &name, const std::optional<QString> &version,
                      const std::optional<Account> &account, const QString &install)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(1);
    labels->addWidget(label(name, 13));
    labels->addWidget(toned(WelcomeRules::readiness(version, account), 11, version ? BUI::text3 : Theme::amber));
    line->addLayout(labels);
    line->addStretch();
    if (!version) {
        QLabel *command = label(install, 11);
        QFont mono = command->font();
        mono.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        command->setFont(mono);
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(command);
        auto *copy = new PillButton(WelcomeSheet::tr("Copiar"), PillButton::Kind::soft, true);
        QObject::connect(copy, &QPushButton::clicked, copy, [copy, install] {
            QGuiApplication::clipboard()->setText(install);
            copy->setText(WelcomeSheet::tr("Copiado"));
        });
        line->addWidget(copy);
    } else if (account && account->signedIn()) {
        const QColor ready = Theme::ready.resolve(row);
        auto *check = new QLabel;
        check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), 13, ready));
        line->addWidget(check);
        line->addWidget(toned(account->auth->email.value_or(account->label), 12, Theme::ready));
    } else if (account) {
        auto *signIn = new PillButton(WelcomeSheet::tr("Iniciar sesión"), PillButton::Kind::soft, true);
        QObject::connect(signIn, &QPushButton::clicked, signIn, [&store, account] { store.signIn(*account); });
        followSending(signIn, store,
                      [&store, id = account->id] { return store.signingIn(id) ? Sending::own : Sending::none; });
        line->addWidget(signIn);
    }
    return row;
}

// A section of the sheet on the sheet's inset well.
SettingsGroup *inset(SettingsGroup *group)
{
    group->setInSheet();
    return group;
}

// Return always runs the step's main button (the dialog's default): a button with the focus,
// such as "Copiar" or "Todos", takes Space, never Return.
void keepReturnForTheMainButton(QWidget *root)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

// Something under way whose end the runner decides: a small busy bar before the words.
QWidget *waiting(const QString &text)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(28, 4);
    line->addWidget(busy);
    line->addWidget(label(text, 13, QFont::Normal, true), 1);
    return row;
}

// The mascot beside a step's title and subtitle; `title` is the caller's, to change later.
QWidget *stepHeader(QLabel *title, const QString &subtitle)
{
    auto *header = new QWidget;
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); // never takes the steps' spare room
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *mascot = new ZozevView(64, ZozevMood::ready);
    mascot->setQuiet(true);
    row->addWidget(mascot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(title);
    QLabel *second = label(subtitle, 13, QFont::Normal, true);
    second->setWordWrap(true);
    texts->addWidget(second);
    row->addLayout(texts, 1);
    return header;
}

QWidget *candidateRow(const ImportCandidate &candidate)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    // A long name ends in "…" before its tools' chips, so the detail below keeps the row's width.
    auto *name = new CutLabel(Names::inLine(candidate.name), 13, QFont::Medium);
    name->setMaximumWidth(int(std::ceil(QFontMetricsF(name->font()).horizontalAdvance(name->fullText()))) + 1);
    title->addWidget(name, 1);
    for (const Account::Provider provider : candidate.providers) {
        QLabel *chip = label(provider == Account::Provider::codex ? QStringLiteral("Codex") : QStringLiteral("Claude"),
                             11, QFont::DemiBold, true);
        chip->setContentsMargins(5, 1, 5, 1);
        chip->setStyleSheet(QStringLiteral("background: rgba(127, 127, 127, 30); border-radius: 7px;"));
        title->addWidget(chip);
    }
    title->addStretch();
    column->addLayout(title);
    // The start and the end of a path say the most: its middle gives way, the whole is the tooltip.
    const QString place = WelcomeRules::candidateDetail(candidate, QDir::homePath(),
                                                        double(QDateTime::currentSecsSinceEpoch()));
    auto *detail = new CutLabel(place, 11, QFont::Normal, BUI::text3);
    detail->setCutAt(Qt::ElideMiddle);
    detail->setToolTip(Labels::plainTip(place));
    column->addWidget(detail);
    return row;
}

} // namespace

WelcomeSheet::WelcomeSheet(Store &store, Launch launch, QWidget *parent)
    : QDialog(parent), m_store(store), m_launch(std::move(launch)), m_steps(new QStackedWidget)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_steps);
    m_steps->addWidget(startStep());
    m_steps->addWidget(finishStep());
    // Only the step on screen asks for room.
    m_steps->widget(1)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // As tall as the screen and the window under it leave room for, whatever the step shows.
    const std::optional<int> visible = SheetScaffold::visibleHeight(this);
    setFixedSize(sheetWidth, visible ? std::clamp(*visible - 120, 460, 640) : 640);
    m_add->setDefault(true);
    keepReturnForTheMainButton(this);
    refresh();
    load();
}

void WelcomeSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), BUI::sheet.resolve(this));
}

void WelcomeSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The symbols drawn from the snapshot take their tone from the look: a new look draws them again.
    if (event->type() == QEvent::PaletteChange) {
        fillReadiness();
        updateFinish();
    }
}

bool WelcomeSheet::finishing() const
{
    return m_steps->currentIndex() == 1;
}

QWidget *WelcomeSheet::startStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, sideMargin, sideMargin, 20);
    column->setSpacing(8);
    m_title = label({}, 20, QFont::DemiBold);
    column->addWidget(
        stepHeader(m_title, tr("Revisa tus agentes y trae los proyectos donde ya trabajaste con ellos.")));
    column->addSpacing(8);

    column->addWidget(label(tr("Agentes en este equipo"), 12, QFont::DemiBold, true));
    auto *tools = inset(new SettingsGroup);
    auto *readiness = new QWidget;
    m_readiness = new QVBoxLayout(readiness);
    m_readiness->setContentsMargins(Space::lg, Space::xs, Space::lg, Space::xs);
    tools->addItem(readiness);
    // Kept apart from the rows, which each snapshot rebuilds: a check under way stays on screen.
    m_recheck = new QWidget;
    auto *again = new QHBoxLayout(m_recheck);
    again->setContentsMargins(Space::lg, Space::sm, Space::lg, Space::sm);
    again->addWidget(label(tr("¿Ya lo instalaste?"), 13));
    again->addStretch();
    again->addWidget(new RecheckButton(m_store, true));
    tools->addItem(m_recheck);
    column->addWidget(tools);
    column->addSpacing(8);

    auto *header = new QHBoxLayout;
    header->addWidget(label(tr("Tus proyectos"), 12, QFont::DemiBold, true));
    header->addStretch();
    m_all = new QPushButton;
    m_all->setFlat(true);
    m_all->setCursor(Qt::PointingHandCursor);
    connect(m_all, &QPushButton::clicked, this, [this] {
        if (!m_candidates)
            return;
        if (m_chosen.size() == m_candidates->size()) {
            m_chosen.clear();
        } else {
            for (const ImportCandidate &candidate : *m_candidates)
                m_chosen.insert(candidate.path);
        }
        fillCandidates();
    });
    header->addWidget(m_all);
    column->addLayout(header);
    auto *list = new QWidget;
    m_candidateList = new QVBoxLayout(list);
    m_candidateList->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    m_candidateList->setSpacing(8);
    // The list takes the sheet's spare height and scrolls within it, on its section's ground.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own for Tab, which would show nothing there: Tab goes from control
    // to control, and the area scrolls each into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // set by the scroll area
    auto *folders = inset(new SettingsGroup);
    folders->addItem(scroll);
    column->addWidget(folders, 1);
    QLabel *footer = label(tr("Salen de las conversaciones que Claude Code y Codex guardaron en este equipo. "
                              "Corvane solo lee en qué carpeta fueron."),
                           11, QFont::Normal, true);
    footer->setWordWrap(true);
    column->addWidget(footer);
    m_offline = toned(tr("Sin conexión con el motor: no se agregó nada. Vuelve a intentarlo al reconectar."), 12,
                      Theme::amber);
    m_offline->setWordWrap(true);
    m_offline->hide();
    column->addWidget(m_offline);

    auto *bar = new QHBoxLayout;
    auto *other = new PillButton(tr("Elegir otra carpeta…"), PillButton::Kind::soft);
    connect(other, &QPushButton::clicked, this, [this] {
        reject();
        m_store.pickProject();
    });
    bar->addWidget(other);
    bar->addStretch();
    m_cancel = new PillButton({}, PillButton::Kind::soft);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(m_cancel);
    m_add = new PillButton({}, PillButton::Kind::primary);
    connect(m_add, &QPushButton::clicked, this, &WelcomeSheet::add);
    bar->addWidget(m_add);
    column->addLayout(bar);
    fillCandidates();
    return page;
}

QWidget *WelcomeSheet::finishStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, sideMargin, sideMargin, sideMargin);
    column->setSpacing(16);
    column->addWidget(stepHeader(label(tr("Todo listo"), 20, QFont::DemiBold),
                                 tr("Dale algo que hacer a tu primer agente, o cierra y empieza cuando quieras.")));
    m_project = new QVBoxLayout;
    column->addLayout(m_project);
    m_order = new FormTextField;
    m_order->setPlaceholderText(tr("Por ejemplo: revisa el README y dime qué falta"));
    m_order->setAccessibleName(tr("Orden"));
    // A soft rounded box, three to eight lines high, whose edge takes the accent while it has
    // the focus.
    const QColor ring = Theme::ring();
    m_order->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(127, 127, 127, 18); border: 1px solid "
                                          "rgba(127, 127, 127, 20); border-radius: 16px; padding: 8px; }"
                                          "QPlainTextEdit:focus { border-color: rgba(%1, %2, %3, 153); }")
                               .arg(ring.red())
                               .arg(ring.green())
                               .arg(ring.blue()));
    m_order->setFont(Painting::font(TextSize::emphasis));
    // Three lines high at first, one more for each line the order takes, up to eight.
    // A line as high as the field's layout makes one in its font; measured apart from the
    // field, whose blocks' boxes also hold the document's margins and whose lines out of view
    // are dropped.
    QTextLayout probe(QStringLiteral("M"), m_order->font());
    probe.beginLayout();
    QTextLine measured = probe.createLine();
    measured.setNumColumns(1);
    const qreal line = measured.height();
    probe.endLayout();
    const auto fit = [this, line] {
        // The plain text layout counts its size in lines, wrapped ones included.
        const qreal size = m_order->document()->documentLayout()->documentSize().height();
        const int lines = std::clamp(int(std::ceil(size)), 3, 8);
        m_order->setFixedHeight(int(std::ceil(lines * line)) + 28);
    };
    fit();
    connect(m_order->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fit);
    connect(m_order, &QPlainTextEdit::textChanged, this, &WelcomeSheet::updateFinish);
    // The order is a field of the form: Return runs the main button, as it does everywhere else in
    // the sheet.
    connect(m_order, &FormTextField::submitted, this, [this] {
        if (m_go->isEnabled())
            m_go->click();
    });
    column->addWidget(m_order);
    m_signIn = new QWidget;
    auto *signIn = new QHBoxLayout(m_signIn);
    signIn->setContentsMargins(0, 0, 0, 0);
    signIn->setSpacing(8);
    signIn->addWidget(toned(tr("Para lanzarlo, primero inicia sesión en Claude Code."), 13, Theme::amber));
    auto *signInButton = new PillButton(tr("Iniciar sesión"), PillButton::Kind::soft, true);
    connect(signInButton, &QPushButton::clicked, this, [this] {
        if (const auto account = WelcomeRules::accountFor(m_store.snapshot.peek().accounts, Account::Provider::claude))
            m_store.signIn(*account);
    });
    followSending(signInButton, m_store, [&store = m_store] {
        const auto account = WelcomeRules::accountFor(store.snapshot.get().accounts, Account::Provider::claude);
        return account && store.signingIn(account->id) ? Sending::own : Sending::none;
    });
    signIn->addWidget(signInButton);
    signIn->addStretch();
    column->addWidget(m_signIn);
    column->addStretch();
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    m_later = new PillButton(tr("Ahora no"), PillButton::Kind::soft);
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(m_later);
    m_go = new PillButton({}, PillButton::Kind::primary);
    connect(m_go, &QPushButton::clicked, this, [this] {
        const QString order = m_order->toPlainText().trimmed();
        const QList<Project> &projects = m_store.snapshot.peek().projects;
        const auto project = WelcomeRules::startProject(projects, m_pickedID, m_imported, m_store.recentProjectID());
        if (!order.isEmpty() && project)
            m_launch(order, *project);
        accept();
    });
    bar->addWidget(m_go);
    column->addLayout(bar);
    return page;
}

void WelcomeSheet::refresh()
{
    // Everything the snapshot decides is redrawn when the snapshot changes.
    m_tracking = track(
        [this] {
            const Snapshot &snapshot = m_store.snapshot.get();
            const QString title = snapshot.projects.isEmpty() ? tr("Bienvenido a Corvane") : tr("Importar proyectos");
            m_title->setText(title);
            setWindowTitle(title);
            m_cancel->setText(snapshot.projects.isEmpty() ? tr("Ahora no") : tr("Cerrar"));
            fillReadiness();
            updateFinish();
        },
        [this] { QTimer::singleShot(0, this, &WelcomeSheet::refresh); });
}

void WelcomeSheet::fillReadiness()
{
    clearLayout(m_readiness);
    const Snapshot &snapshot = m_store.snapshot.peek();
    m_readiness->addWidget(readinessRow(m_store, QStringLiteral("Claude Code"), snapshot.claudeVersion,
                                        WelcomeRules::accountFor(snapshot.accounts, Account::Provider::claude),
                                        claudeInstall));
    m_readiness->addWidget(readinessRow(m_store, QStringLiteral("Codex"), snapshot.codexVersion,
                                        WelcomeRules::accountFor(snapshot.accounts, Account::Provider::codex),
                                        codexInstall));
    m_recheck->setVisible(!snapshot.claudeVersion || !snapshot.codexVersion);
    keepReturnForTheMainButton(m_steps->widget(0));
}

QCoro::Task<> WelcomeSheet::load()
{
    const std::optional<Endpoint> runner = m_store.endpoint.peek();
    std::optional<QList<ImportCandidate>> found;
    if (runner) {
        try {
            found = ImportCandidate::decodeList(
                co_await guarded(this, runner->fetchData(QStringLiteral("api/import"))));
        } catch (const std::exception &) {
            // No answer or an error status: nothing to offer, and nothing to report.
        }
    }
    showCandidates(found.value_or(QList<ImportCandidate>()));
}

void WelcomeSheet::showCandidates(QList<ImportCandidate> candidates)
{
    m_chosen.clear();
    for (const ImportCandidate &candidate : candidates) {
        if (candidate.suggested)
            m_chosen.insert(candidate.path);
    }
    m_candidates = std::move(candidates);
    fillCandidates();
}

void WelcomeSheet::fillCandidates()
{
    clearLayout(m_candidateList);
    if (!m_candidates) {
        m_candidateList->addWidget(waiting(tr("Buscando tus proyectos…")));
    } else if (m_candidates->isEmpty()) {
        QLabel *none = label(tr("No encontré conversaciones de Claude Code ni de Codex fuera de los proyectos que ya "
                                "tienes. Elige una carpeta para empezar."),
                             13, QFont::Normal, true);
        none->setWordWrap(true);
        m_candidateList->addWidget(none);
    }
    for (const ImportCandidate &candidate : m_candidates.value_or(QList<ImportCandidate>())) {
        auto *line = new QHBoxLayout;
        auto *tick = new QCheckBox;
        TickStyle::install(tick);
        tick->setChecked(m_chosen.contains(candidate.path));
        tick->setAccessibleName(candidate.name);
        connect(tick, &QCheckBox::toggled, this, [this, path = candidate.path](bool on) {
            if (on)
                m_chosen.insert(path);
            else
                m_chosen.remove(path);
            updateStartButtons();
        });
        line->addWidget(tick, 0, Qt::AlignTop);
        line->addWidget(candidateRow(candidate), 1);
        m_candidateList->addLayout(line);
    }
    m_candidateList->addStretch();
    updateStartButtons();
}

void WelcomeSheet::updateStartButtons()
{
    const bool any = m_candidates && !m_candidates->isEmpty();
    m_all->setVisible(any);
    m_all->setText(any && m_chosen.size() == m_candidates->size() ? tr("Ninguno") : tr("Todos"));
    m_add->setText(m_chosen.isEmpty()
                       ? tr("Agregar proyectos")
                       : Plural::of(m_chosen.size(), tr("Agregar 1 proyecto"), tr("Agregar %1 proyectos")));
    m_add->setEnabled(!m_chosen.isEmpty() && !m_adding);
}

void WelcomeSheet::add()
{
    const WelcomeRules::Picked picked = WelcomeRules::picked(m_candidates.value_or(QList<ImportCandidate>()), m_chosen);
    if (picked.sent.isEmpty() || m_adding)
        return;
    // Without a connection nothing can be sent: say so, rather than seem to wait for it.
    if (!m_store.endpoint.peek()) {
        m_offline->show();
        return;
    }
    m_adding = true;
    updateStartButtons();
    send(picked.sent);
    if (!m_store.snapshot.peek().claudeVersion) {
        reject(); // no agent can start yet: the import was the whole task
        return;
    }
    m_imported = picked.byRecency;
    m_steps->widget(0)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_steps->widget(1)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_steps->setCurrentIndex(1);
    m_go->setDefault(true);
    updateFinish();
    if (!m_order->isHidden())
        m_order->setFocus();
}

QCoro::Task<> WelcomeSheet::send(QStringList paths)
{
    const std::optional<Endpoint> runner = m_store.endpoint.peek();
    // Named first: the compiler mishandles literal temporaries inside a co_await.
    const QByteArray method("POST");
    const QString path(u"api/import"_qs);
    const std::optional<Body> body = Body{{u"paths"_qs, QJsonValue(QJsonArray::fromStringList(paths))}};
    try {
        co_await guarded(this, runner->call(method, path, body));
    } catch (const std::exception &error) {
        // The failure is told as every failed request is; here the wait for the folders ends.
        m_store.setProblem(userMessage(error));
        m_importFailed = true;
        updateFinish();
    }
}

void WelcomeSheet::updateFinish()
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    const auto project = WelcomeRules::startProject(snapshot.projects, m_pickedID, m_imported,
                                                    m_store.recentProjectID());
    clearLayout(m_project);
    if (!project && m_importFailed) {
        m_project->addWidget(toned(tr("No se pudieron agregar tus proyectos."), 13, Theme::amber));
    } else if (!project) {
        m_project->addWidget(waiting(tr("Agregando tus proyectos…")));
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(label(tr("¿Qué hago en %1?").arg(Names::inLine(project->name)), 16, QFont::DemiBold));
        row->addStretch();
        if (snapshot.projects.size() >= 2) {
            auto *picker = new QComboBox;
            picker->setToolTip(tr("Cambiar de proyecto"));
            for (const Project &each : snapshot.projects)
                picker->addItem(Icons::icon(QStringLiteral("folder"), palette().color(QPalette::PlaceholderText)),
                                each.name, each.id);
            picker->setCurrentIndex(picker->findData(project->id));
            connect(picker, &QComboBox::activated, this, [this, picker] {
                m_pickedID = picker->currentData().toString();
                QTimer::singleShot(0, this, &WelcomeSheet::updateFinish);
            });
            row->addWidget(picker);
        }
        m_project->addLayout(row);
    }
    // The order is asked for once there is a project to give it in; it then takes the focus.
    const bool asking = project.has_value();
    const bool appears = asking && m_order->isHidden();
    m_order->setVisible(asking);
    if (appears && finishing())
        m_order->setFocus();
    const bool signedIn = WelcomeRules::claudeSignedIn(snapshot.accounts);
    m_signIn->setVisible(asking && !signedIn && WelcomeRules::accountFor(snapshot.accounts, Account::Provider::claude));
    const bool ordered = !m_order->toPlainText().trimmed().isEmpty();
    m_later->setVisible(ordered);
    m_go->setText(ordered ? tr("Lanzar agente") : tr("Cerrar"));
    m_go->setEnabled(!ordered || (project && signedIn));
}

} // namespace corvane
