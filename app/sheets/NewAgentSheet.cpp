/*
 * Runs the modal dialog in which a new agent is set up and launched. The sheet owns the one model
 * that its sections share, and m_tracker is given refresh() as its update, which brings the model
 * in line with the store's snapshot and then shows it in the widgets. User changes go the other
 * way: a section writes to the model and calls edited(), which tracks again unless a refresh is
 * already under way. Past sessions are loaded in the background when the endpoint changes and are
 * handed to the starters. Launching gives the model's result to the store and closes the dialog.
 */
#include "sheets/NewAgentSheet.h"

#include "link/DecodeError.h"
#include "link/Guarded.h"
#include "sheets/NewAgentLaunch.h"
#include "sheets/NewAgentSections.h"
#include "sheets/Starters.h"
#include "sheets/StartersSection.h"
#include "store/PastSessionList.h"
#include "store/Store.h"
#include "ui/ChipPicker.h"
#include "ui/Icons.h"
#include "ui/Motion.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/Sending.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int sheetWidth = 560;
// A section that goes fades out first and gives up its room after that: height changes glide
// for that long and a few frames more, for the layout that follows.
constexpr int newAgentSectionsSettleMs = Motion::leaveMs + 100;
constexpr Agent::Kind allKinds[] = {Agent::Kind::claude, Agent::Kind::codex, Agent::Kind::cli, Agent::Kind::shell};

// Finds the kind whose raw text equals the picker's value. A kind absent from allKinds is never
// matched and, like unknown text, comes back as claude, so a new kind has to be added to that
// list.
Agent::Kind kindOf(const QVariant &raw)
{
    for (const Agent::Kind kind : allKinds)
        if (rawText(kind) == raw.toString())
            return kind;
    return Agent::Kind::claude;
}

} // namespace

NewAgentSheet::NewAgentSheet(Store &store, const NewAgentRequest &request, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(store.defaults())
{
    setWindowModality(Qt::WindowModal);
    // The model has to take in the request before the widgets are built: the title, and the launch
    // button's text in buttons(), are read from it.
    m_model.appear(request, m_store.snapshot.peek(), BoardContext::of(m_store));
    setWindowTitle(m_model.title());

    m_kindHolder = new QWidget;
    auto *holder = new QHBoxLayout(m_kindHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_frame = new SheetScaffold({m_model.title(), sheetWidth, true, m_kindHolder, sections(), nullptr, buttons()},
                                this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // The dialog keeps to its layout's size hint, so it grows and shrinks with its sections and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last because refresh() uses the widgets that sections() and buttons() create. It also
    // puts the kind picker into its holder, which is empty until then.
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

NewAgentSheet::~NewAgentSheet() = default;

QWidget *NewAgentSheet::sections()
{
    // The sections get copies of this struct, but the model in it is a reference and the lambdas
    // hold this. The written return type matters: without it the lambda would return a copy of the
    // snapshot, and the reference handed on would point to a destroyed temporary.
    SheetFields fields{m_model, [this]() -> const Snapshot & { return m_store.snapshot.peek(); }, [this] { edited(); }};
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::xl);
    m_order = new OrderBox(fields);
    connect(m_order->field(), &OrderField::submitted, this, &NewAgentSheet::launch);
    // Choosing one's own command puts the keyboard in its field.
    connect(m_order->cliChip(), &ChipPicker::chosen, this, [this](const QString &id) {
        // OrderBox connected to this signal in its constructor, and slots run in the order they
        // were connected, so the model already has the new tool here.
        if (id == NewAgentLaunch::custom)
            m_otherCli->commandField()->setFocus();
    });
    m_place = new PlaceRow(fields);
    m_otherCli = new OtherCliSection(fields);
    m_starters = new StartersSection(fields);
    m_options = new OptionsSection(fields);
    layout->addWidget(m_order);
    layout->addWidget(m_place);
    layout->addWidget(m_otherCli);
    layout->addWidget(signInPrompt());
    layout->addWidget(m_starters);
    layout->addWidget(m_options);
    layout->addWidget(permissionWarning());
    return column;
}

QWidget *NewAgentSheet::signInPrompt()
{
    m_signIn = new QWidget;
    auto *row = new QHBoxLayout(m_signIn);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    m_signInText = new ToneLabel(QString(), TextSize::body, QFont::Normal, Theme::amber);
    row->addWidget(m_signInText);
    m_signInButton = new PillButton(tr("Iniciar sesión"), PillButton::Kind::soft);
    // Push buttons in a dialog are auto-default and would take Return from the launch button when
    // focused.
    m_signInButton->setAutoDefault(false);
    row->addWidget(m_signInButton);
    row->addStretch(1);
    // The accounts are read again at the click, as they may have changed since the button was
    // shown. With several, the first one is signed in, the same one whose progress the button
    // follows below.
    connect(m_signInButton, &QPushButton::clicked, this, [this] {
        const QList<Account> accounts = m_model.accounts(m_store.snapshot.peek());
        if (!accounts.isEmpty())
            m_store.signIn(accounts.first());
    });
    followSending(m_signInButton, m_store, [this] {
        const QList<Account> accounts = m_model.accounts(m_store.snapshot.get());
        return !accounts.isEmpty() && m_store.signingIn(accounts.first().id) ? Sending::own : Sending::none;
    });
    return m_signIn;
}

QWidget *NewAgentSheet::permissionWarning()
{
    m_warning = new QWidget;
    auto *row = new QHBoxLayout(m_warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sm);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), TextSize::body,
                                  Theme::danger.resolve(isDark(palette())), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    m_warningText = new ToneLabel(QString(), TextSize::body, QFont::Normal, Theme::danger);
    m_warningText->setWordWrap(true);
    row->addWidget(m_warningText, 1);
    return m_warning;
}

QWidget *NewAgentSheet::buttons()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    m_blocker = new ToneLabel(QString(), TextSize::small, QFont::Normal, Theme::amber);
    m_blocker->setWordWrap(true);
    // Room for two lines and 2 pixels more, so a long hint cannot make the button row taller;
    // refresh() sets the matching width.
    m_blocker->setMaximumHeight(2 * m_blocker->fontMetrics().lineSpacing() + 2);
    row->addWidget(m_blocker, 1);
    row->addSpacing(Space::lg);
    m_cancel = new PillButton(tr("Cancelar"), PillButton::Kind::soft);
    m_cancel->setKeycap(QStringLiteral("esc"));
    m_cancel->setAutoDefault(false);
    m_launch = new PillButton(m_model.launchTitle(), PillButton::Kind::primary);
    m_launch->setKeycap(QStringLiteral("↵"));
    m_launch->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_launch);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_launch, &QPushButton::clicked, this, &NewAgentSheet::launch);
    return box;
}

FittedScroll *NewAgentSheet::body() const
{
    return m_frame->scroll();
}

QString NewAgentSheet::title() const
{
    return m_model.title();
}

void NewAgentSheet::refresh()
{
    const Snapshot &snapshot = m_store.snapshot.get();
    // The runner is remembered before the load starts. loadSessions() ends in edited(), which can
    // lead back here, and the comparison then finds nothing new to load.
    if (const std::optional<Endpoint> &runner = m_store.endpoint.get(); runner != m_sessionsFrom) {
        m_sessionsFrom = runner;
        loadSessions();
    }
    // From here to the last line edited() does nothing, because filling the widgets makes some of
    // them report changes. An early return in between would leave the flag set and later edits
    // would go unnoticed.
    m_refreshing = true;
    m_model.follow(snapshot);

    m_frame->setTitle(m_model.title());
    setWindowTitle(m_model.title());
    std::vector<ChoiceOption> kinds = NewAgentSheetModel::kinds(snapshot);
    // The picker is rebuilt only when the offered kinds differ; replacing it on each refresh would
    // take the keyboard from it.
    if (kinds != m_kindOptions) {
        // A Codex account that comes or goes changes the kinds offered.
        delete m_kinds;
        // Copied before the move below empties kinds.
        m_kindOptions = kinds;
        m_kinds = new PillPicker(std::move(kinds));
        // A kind chosen with a click leaves the keyboard where the user types; Tab reaches it.
        m_kinds->setFocusPolicy(Qt::TabFocus);
        m_kindHolder->layout()->addWidget(m_kinds);
        connect(m_kinds, &PillPicker::activated, this, [this](const QVariant &value) { chooseKind(kindOf(value)); });
    }
    m_kinds->setSelection(rawText(m_model.kind()));

    m_order->setVisible(m_model.showsOrder());
    m_order->refresh();
    m_place->refresh();
    m_otherCli->setVisible(m_model.showsOtherCli());
    m_otherCli->refresh();
    m_signIn->setVisible(m_model.showsSignIn(snapshot));
    m_signInText->setText(m_model.signInText());
    m_signInButton->setVisible(!m_model.accounts(snapshot).isEmpty());
    // An empty prompt and the open state of the options are what start the glide when they change.
    // Typing the first letter turns the first from true to false. The first refresh only records
    // them, so the sheet does not open with a glide, and the request comes before the two sections
    // below change their height.
    const std::pair<bool, bool> sections{m_model.prompt().isEmpty(), m_model.more()};
    if (m_sectionsShown && *m_sectionsShown != sections)
        m_frame->scroll()->glideChangesFor(newAgentSectionsSettleMs);
    m_sectionsShown = sections;
    m_starters->refresh();
    m_options->refresh();
    m_warning->setVisible(m_model.skipping());
    m_warningText->setText(m_model.permissionWarning());

    const std::optional<QString> blocker = m_model.blocker(snapshot);
    m_blocker->setVisible(blocker.has_value());
    m_blocker->setText(blocker.value_or(QString()));
    // The text is set before the hint's width is worked out, because the button's size hint
    // depends on it.
    m_launch->setText(m_model.launchTitle());
    // The hint has the row's width beside the buttons, so it wraps at most once.
    m_blocker->setFixedWidth(SheetScaffold::bottomRoom(sheetWidth) - m_cancel->sizeHint().width()
                             - m_launch->sizeHint().width() - 2 * Space::md - Space::lg);
    m_launch->setKind(m_model.skipping() ? PillButton::Kind::danger : PillButton::Kind::primary);
    m_launch->setEnabled(m_model.ready(snapshot));
    m_launch->setToolTip(blocker.value_or(QString()));
    m_refreshing = false;
}

void NewAgentSheet::edited()
{
    // Fields set while the sheet shows the model report back; they change nothing more.
    if (!m_refreshing)
        m_tracker.track();
}

// Choosing the present kind again does nothing, so the model is not set anew. edited() comes
// before the focus, so that a refresh can show the command's section before its field takes the
// keyboard.
void NewAgentSheet::chooseKind(Agent::Kind kind)
{
    if (kind == m_model.kind())
        return;
    m_model.setKind(kind, m_store.snapshot.peek());
    edited();
    if (m_model.focus() == NewAgentSheetModel::Focus::command)
        m_otherCli->commandField()->setFocus();
}

// Readiness is checked here as well as on the button: Return in the order field arrives directly
// and is not stopped by a disabled button.
void NewAgentSheet::launch()
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    if (!m_model.ready(snapshot))
        return;
    m_store.create(m_model.launch(snapshot));
    accept();
}

void NewAgentSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), BUI::sheet.resolve(this));
}

QCoro::Task<> NewAgentSheet::loadSessions()
{
    // A copy, so the address being read stays the same through the wait even if the store moves to
    // another endpoint.
    const std::optional<Endpoint> runner = m_store.endpoint.peek();
    if (!runner)
        co_return;
    // Numbers the requests so that a late answer can be told apart. If request 1 is still waiting
    // when a new runner starts request 2, the answer to 1 finds the counter at 2 and is dropped.
    const quint64 asked = ++m_sessionsAsked;
    QList<PastSession> sessions;
    // The two failures end differently: an undecodable reply goes on with an empty list, which
    // replaces the one shown, while other exceptions return and leave the shown list as it is.
    try {
        sessions = co_await guarded(this, readPastSessions(*runner));
    } catch (const DecodeError &) {
        // A reply that does not decode lists nothing.
    } catch (const std::exception &) {
        co_return;
    }
    // A later runner's list is on its way or already here.
    if (asked != m_sessionsAsked)
        co_return;
    // Sorting first makes first() the newest session. Its project is passed to the model before
    // the list is moved into the starters section, after which it can no longer be read here.
    sessions = Starters::newestFirst(std::move(sessions));
    if (!sessions.isEmpty())
        m_model.newestConversationIn(sessions.first().projectId, !m_store.statusSince().isEmpty(),
                                     m_store.snapshot.peek());
    m_starters->setSessions(std::move(sessions));
    edited();
}

void NewAgentSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Waits for the event loop, so focus is set after the show event has been handled. With the
    // sheet as context, the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, &NewAgentSheet::takeFocus);
}

// The command field goes first when the model asks for it, then the order if this kind shows one.
// Otherwise focus stays where Qt put it.
void NewAgentSheet::takeFocus()
{
    if (m_model.focus() == NewAgentSheetModel::Focus::command)
        m_otherCli->commandField()->setFocus();
    else if (m_model.showsOrder())
        m_order->field()->setFocus();
}

} // namespace corvane
