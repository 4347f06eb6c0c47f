/*
 * Builds the dialog that edits a stored routine or writes a new one, and hands the result to the
 * store. A control's handler writes the user's change into m_draft and marks it with touch, and
 * refreshState then updates what depends on it. refreshChoices, given to m_tracker, works the
 * other way: it merges the stored routine into the draft, puts the draft into the controls and
 * refills the pickers. While showDraft writes to the controls, m_showing keeps the signals this
 * sets off from counting as the user's changes. save merges once more and sends the draft's body.
 */
#include "sessions/RoutineSheet.h"

#include "mascot/RunChoices.h"
#include "sessions/DayToggle.h"
#include "sessions/RoutineRules.h"
#include "store/Store.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/ClosesWithSubject.h"
#include "ui/FormLineField.h"
#include "ui/FormTextField.h"
#include "ui/Icons.h"
#include "ui/LineLimitLabel.h"
#include "ui/Look.h"
#include "ui/PillButton.h"
#include "ui/SettingsBlocks.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/TickStyle.h"
#include "ui/ToneLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The widest a project's name shows in the picker, which leaves the 500-pt sheet room for its
// labels and margins.
constexpr int projectNameWidth = 260;

// Selects the entry whose data is `value`, or none when no entry has it: a value the
// choices cannot show stays as it is and is sent as it is.
void select(QComboBox *box, const QVariant &value)
{
    // findData gives -1 when nothing matches, and an index of -1 leaves the box without a
    // selection.
    box->setCurrentIndex(box->findData(value));
}

// Shows or hides the form rows of these fields, label and all.
void showRows(const QList<QWidget *> &fields, bool visible)
{
    // The fields must already be in their form, since the form is found through the parent's
    // layout; a field under another kind of layout is skipped.
    for (QWidget *field : fields) {
        if (auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout())) {
            form->setRowVisible(field, visible);
            // The group's height follows the rows that remain.
            for (QWidget *holder = field->parentWidget(); holder; holder = holder->parentWidget()) {
                holder->updateGeometry();
                if (qobject_cast<SettingsGroup *>(holder))
                    break;
            }
        }
    }
}

// A group of labelled rows, their labels at the left and their controls at the right.
QFormLayout *formIn(SettingsGroup *group)
{
    auto *box = new QWidget;
    auto *form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(Space::lg);
    form->setVerticalSpacing(Space::md);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Controls keep their own width instead of stretching across the sheet; the name field asks
    // for more through its minimum width.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    group->addItem(new SettingsBlock(box));
    return form;
}

// Gives every label of the forms the widest one's width, hidden rows included, so the controls
// of all the groups start on one line whichever rows show.
void alignLabels(const QList<QFormLayout *> &forms)
{
    // Two passes, since the widest label is known only after all forms have been read. A row that
    // spans the form, like the note on where a run goes, has no item in the label role and is
    // passed over.
    QList<QWidget *> labels;
    int widest = 0;
    for (QFormLayout *form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
            if (QWidget *label = item ? item->widget() : nullptr) {
                labels.append(label);
                widest = std::max(widest, label->sizeHint().width());
            }
        }
    }
    for (QWidget *label : labels)
        label->setMinimumWidth(widest);
}

QComboBox *choices(const QList<std::pair<QString, QVariant>> &entries)
{
    // The value travels as item data and is read back with currentData, so the translated label
    // plays no part in what is saved. Filling an empty box selects its first entry, which is why
    // callers follow up with select.
    auto *box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto &[label, value] : entries)
        box->addItem(label, value);
    return box;
}

} // namespace

int RoutineSheet::idealHeight(std::optional<int> visibleHeight)
{
    if (!visibleHeight)
        return 640;
    // A visible height of 700 gives 580. From 760 up the sheet stays at 640, and below 540 it
    // stays at 420, the same as its minimum height.
    return std::clamp(*visibleHeight - 120, 420, 640);
}

RoutineSheet::RoutineSheet(Store &store, RoutineRequest request, QWidget *parent)
    : QDialog(parent), m_store(store), m_request(std::move(request))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_request.routine ? tr("Editar la tarea") : tr("Programar una tarea"));
    resize(500, idealHeight(SheetScaffold::visibleHeight(this)));
    setMinimumSize(500, 420);

    // The draft is filled before the controls exist, because buildForm takes their first values
    // from it.
    m_draft.fill({m_store.snapshot.peek(), m_store.projectFilter.peek(), m_store.recentProjectID()}, m_request);
    if (m_request.routine) {
        // Held looks the routine up by id, so later reads see the store's present state. For a new
        // routine m_stored stays empty, and by that buildFooter and save tell the two cases apart.
        m_stored = Held<Routine>(m_store, m_request.routine->id);
        ClosesWithSubject::install(this, [stored = *m_stored] { return bool(stored); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(Space::xxlPlus, Space::xxlPlus, Space::xxlPlus, Space::md);
    header->setSpacing(Space::mdPlus);
    auto *clock = new QLabel;
    clock->setPixmap(Icons::pixmap(QStringLiteral("clock.fill"), TextSize::title,
                                   tones(AccentState::shared().accent()).ink.resolve(this), devicePixelRatioF()));
    header->addWidget(clock);
    header->addWidget(new ToneLabel(windowTitle(), TextSize::title, QFont::DemiBold));
    header->addStretch(1);
    layout->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab, which would show nothing there: Tab goes from control
    // to control, and the area scrolls each into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(buildForm());
    layout->addWidget(scroll, 1);
    layout->addWidget(buildFooter());

    // Set up after both builders, because refreshChoices writes to controls that they create.
    m_tracker.setUpdate([this] { refreshChoices(); });
    m_tracker.track();
    // refreshChoices gets to refreshState only by way of showDraft, for a stored routine. A new
    // one needs this call to show the right schedule rows, the note and the reason it cannot be
    // saved yet.
    refreshState();
    // The prompt takes the focus once the filled values are in place, with the caret after its
    // text: what is typed goes on from there.
    QTimer::singleShot(0, m_prompt, [prompt = QPointer<QPlainTextEdit>(m_prompt)] {
        if (!prompt)
            return;
        prompt->moveCursor(QTextCursor::End);
        prompt->setFocus();
    });
}

// Creates the controls in groups and wires them to the draft. A control that gets a first value
// here gets it before its handler is connected, so opening the sheet marks nothing as touched. The
// project, account and model pickers stay empty until refreshChoices fills them.
QWidget *RoutineSheet::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
    column->setSpacing(Space::lg);
    // Hands the control back so that the caller can also put it in a list of rows to show or hide.
    const auto row = [](QFormLayout *form, const QString &title, QWidget *control) {
        form->addRow(title, control);
        return control;
    };

    auto *what = new SettingsGroup(tr("Qué hace"));
    m_prompt = new FormTextField;
    m_prompt->setPlainText(m_draft.prompt);
    m_prompt->setPlaceholderText(tr("Las mismas instrucciones en cada corrida"));
    m_prompt->setAccessibleName(tr("Qué hace"));
    const int line = m_prompt->fontMetrics().lineSpacing();
    m_prompt->setMinimumHeight(line * 3 + 12);
    m_prompt->setMaximumHeight(line * 8 + 12);
    what->addItem(new SettingsBlock(m_prompt));
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        // This also runs when showDraft sets the text: the draft then gets back the text it
        // already holds, and touch ignores the call.
        m_draft.prompt = m_prompt->toPlainText();
        touch(RoutineDraft::Part::prompt);
        refreshState();
    });
    // Return saves, as from every other field, and only while saving is allowed.
    connect(m_prompt, &FormTextField::submitted, this, &RoutineSheet::save);
    column->addWidget(what);

    auto *identityGroup = new SettingsGroup;
    QFormLayout *identity = formIn(identityGroup);
    m_name = new FormLineField(m_draft.name);
    m_name->setMinimumWidth(240);
    // No refreshState here, since nothing it shows depends on the name: an empty one does not
    // block saving, as savedName makes one from the prompt.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_draft.name = text;
        touch(RoutineDraft::Part::name);
    });
    row(identity, tr("Nombre"), m_name);
    m_project = new QComboBox;
    m_project->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The pickers use `activated`, which Qt emits for a choice by the user and not for a change
    // from code. Clearing and refilling them in refreshChoices therefore leaves the draft alone.
    connect(m_project, &QComboBox::activated, this, [this] {
        m_draft.projectID = m_project->currentData().toString();
        touch(RoutineDraft::Part::project);
        refreshState();
    });
    row(identity, tr("Proyecto"), m_project);
    column->addWidget(identityGroup);

    auto *whenGroup = new SettingsGroup(tr("Cuándo"));
    QFormLayout *when = formIn(whenGroup);
    // The data are the strings RoutineDraft::schedule compares with; what is neither "every" nor
    // "once" is sent as daily.
    m_cadence = choices({{tr("A una hora"), QStringLiteral("daily")},
                         {tr("Cada cierto tiempo"), QStringLiteral("every")},
                         {tr("Una vez"), QStringLiteral("once")}});
    select(m_cadence, m_draft.cadence);
    connect(m_cadence, &QComboBox::activated, this, [this] {
        m_draft.cadence = m_cadence->currentData().toString();
        touch(RoutineDraft::Part::schedule);
        // The cadence decides which rows show and whether a lack of days blocks saving.
        refreshState();
    });
    row(when, tr("Se repite"), m_cadence);
    m_every = choices({{tr("15 minutos"), 15},
                       {tr("30 minutos"), 30},
                       {tr("1 hora"), 60},
                       {tr("2 horas"), 120},
                       {tr("4 horas"), 240},
                       {tr("8 horas"), 480},
                       {tr("12 horas"), 720}});
    // An interval with no entry, such as 45, leaves the picker blank and is still sent as 45 until
    // the user picks another.
    select(m_every, qint64(m_draft.every) == m_draft.every ? QVariant(int(m_draft.every)) : QVariant());
    connect(m_every, &QComboBox::activated, this, [this] {
        m_draft.every = m_every->currentData().toInt();
        touch(RoutineDraft::Part::schedule);
    });
    m_everyRows << row(when, tr("Cada"), m_every);
    m_once = new QDateTimeEdit(m_draft.once);
    m_once->setCalendarPopup(true);
    m_once->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    // A stored date may have passed. With the present as the minimum, the field would move it
    // forward and show a date the routine does not have, so the earlier of the two is the limit.
    m_once->setMinimumDateTime(std::min(QDateTime::currentDateTime(), m_draft.once));
    connect(m_once, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &at) {
        m_draft.once = at;
        touch(RoutineDraft::Part::schedule);
    });
    m_onceRows << row(when, tr("El"), m_once);
    m_time = new QTimeEdit(m_draft.time);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(m_time, &QTimeEdit::timeChanged, this, [this](QTime time) {
        m_draft.time = time;
        touch(RoutineDraft::Part::schedule);
    });
    m_dailyRows << row(when, tr("Hora"), m_time);
    auto *dayBox = new QWidget;
    auto *dayRow = new QHBoxLayout(dayBox);
    dayRow->setContentsMargins(0, 0, 0, 0);
    dayRow->setSpacing(0); // each toggle keeps room for its focus ring: that room sets them apart
    // The order follows the user's own locale while the letters follow the interface's Spanish, so
    // a week may start on Sunday and still read in Spanish.
    for (const int day : RoutineRules::weekOrder()) {
        auto *toggle = new DayToggle(RoutineRules::dayLetter(day),
                                     RoutineRules::wordsLocale().dayName(day == 0 ? 7 : day));
        toggle->setChecked(m_draft.days.contains(day));
        // showDraft finds the toggles as children and reads from this property which day each one
        // stands for.
        toggle->setProperty("day", day);
        connect(toggle, &QAbstractButton::toggled, this, [this, day](bool on) {
            if (on)
                m_draft.days.insert(day);
            else
                m_draft.days.remove(day);
            touch(RoutineDraft::Part::schedule);
            // Turning the last day off blocks saving, and turning one on again may allow it.
            refreshState();
        });
        dayRow->addWidget(toggle);
    }
    m_dailyRows << row(when, tr("Días"), dayBox);
    column->addWidget(whenGroup);

    auto *howGroup = new SettingsGroup(tr("Cómo corre"));
    QFormLayout *how = formIn(howGroup);
    m_kind = choices({{tr("Claude Code"), int(Agent::Kind::claude)}, {tr("Codex"), int(Agent::Kind::codex)}});
    select(m_kind, int(m_draft.kind));
    connect(m_kind, &QComboBox::activated, this, [this] {
        const auto kind = Agent::Kind(m_kind->currentData().toInt());
        // Choosing the present kind again still emits `activated`; without this return it would
        // clear the model and mark three parts as changed.
        if (kind == m_draft.kind)
            return;
        m_draft.kind = kind;
        // kindChanged reads the draft's kind, so the new one is set first.
        m_draft.kindChanged(m_store.snapshot.peek());
        // All three are marked before refreshChoices, which calls follow: a part left unmarked
        // would go straight back to the stored routine's value.
        touch(RoutineDraft::Part::kind);
        touch(RoutineDraft::Part::account);
        touch(RoutineDraft::Part::model);
        refreshChoices();
    });
    m_kindRows << row(how, tr("Agente"), m_kind);
    m_account = new QComboBox;
    m_account->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_account, &QComboBox::activated, this, [this] {
        m_draft.accountID = m_account->currentData().toString();
        // The mark alone makes body send the account, even while accountOnlyShown is still set.
        touch(RoutineDraft::Part::account);
    });
    m_accountRows << row(how, tr("Cuenta"), m_account);
    m_model = new QComboBox;
    m_model->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_model, &QComboBox::activated, this, [this] {
        m_draft.model = m_model->currentData().toString();
        touch(RoutineDraft::Part::model);
    });
    row(how, tr("Modelo"), m_model);
    QList<std::pair<QString, QVariant>> modes;
    for (const auto &[id, label] : RunChoices::modes(m_draft.kind))
        if (RoutineDraft::offersMode(id))
            modes.append({label, id});
    m_permissions = choices(modes);
    // A stored routine may have a mode that is filtered out above. The picker then shows none, and
    // the mode is saved unchanged unless the user picks another.
    select(m_permissions, m_draft.permissions);
    connect(m_permissions, &QComboBox::activated, this, [this] {
        m_draft.permissions = m_permissions->currentData().toString();
        touch(RoutineDraft::Part::permissions);
    });
    row(how, tr("Permisos"), m_permissions);
    m_into = choices({{tr("En una tarjeta nueva"), QStringLiteral("new_agent")},
                      {tr("En la misma tarjeta"), QStringLiteral("same_agent")}});
    select(m_into, m_draft.into);
    connect(m_into, &QComboBox::activated, this, [this] {
        m_draft.into = m_into->currentData().toString();
        touch(RoutineDraft::Part::into);
        // The note below the picker explains the chosen target, so it changes with it.
        refreshState();
    });
    row(how, tr("Cada corrida"), m_into);
    m_intoNote = new ToneLabel({}, TextSize::small, QFont::Normal, BUI::text2);
    m_intoNote->setWordWrap(true);
    // Added without a label, so the note spans both columns of the form.
    how->addRow(m_intoNote);
    m_enabled = new QCheckBox;
    TickStyle::install(m_enabled);
    m_enabled->setChecked(m_draft.enabled);
    m_enabled->setAccessibleName(tr("Activa"));
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.enabled = on;
        touch(RoutineDraft::Part::enabled);
    });
    row(how, tr("Activa"), m_enabled);
    column->addWidget(howGroup);
    // Called once all rows are in place, since a label added later would miss the common width.
    alignLabels({identity, when, how});
    // Takes up the spare height, so the groups stay together at the top of a tall sheet.
    column->addStretch(1);
    return form;
}

QWidget *RoutineSheet::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::xxl);
    row->setSpacing(Space::md);
    // Deleting and running need a routine the store already has, so a new one gets neither button.
    if (m_stored) {
        auto *remove = new PillButton(tr("Eliminar"), PillButton::Kind::danger);
        connect(remove, &QPushButton::clicked, this, [this]() -> QCoro::Task<> {
            const Routine *routine = m_stored->get();
            if (!routine)
                co_return;
            // The wait may outlast the sheet, and the lambda with its captured `this` goes with
            // it. `self` is a local of the coroutine, so it can still be read afterwards, and it
            // is null once the sheet is gone.
            QPointer<RoutineSheet> self(this);
            const bool deleted = co_await m_store.deleteRoutine(*routine);
            // A result of false leaves the sheet open with the user's changes in it.
            if (deleted && self)
                self->accept();
        });
        row->addWidget(remove);
        auto *run = new PillButton(tr("Correr ahora"), PillButton::Kind::soft);
        run->setToolTip(tr("Corre una vez ahora, sin cambiar su horario"));
        connect(run, &QPushButton::clicked, this, [this] {
            // Runs the routine as the store holds it. Changes not yet saved take no part in the
            // run and are dropped, because accept closes the sheet without going through save.
            if (const Routine *routine = m_stored->get())
                m_store.runRoutine(*routine);
            accept();
        });
        row->addWidget(run);
    }
    // The reason takes all the room between the buttons (it must read in two lines beside all
    // four); only while there is none does the room go to a stretch.
    row->addSpacing(Space::lg - Space::md);
    row->addStretch(0);
    m_blocker = new LineLimitLabel(2, TextSize::small, QFont::Normal, Theme::amber);
    m_blocker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_blocker, 1);
    auto *cancel = new PillButton(tr("Cancelar"), PillButton::Kind::soft);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    // refreshState takes a set m_save as the sign that the controls it writes to exist, so this
    // button has to be created after m_blocker.
    m_save = new PillButton(m_request.routine ? tr("Guardar") : tr("Programar"), PillButton::Kind::primary);
    // Return in a single-line field presses the dialog's default button, and a disabled one does
    // not react.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &RoutineSheet::save);
    row->addWidget(m_save);
    return footer;
}

// Keeps follow away from a part from now on; nothing in the sheet takes a mark back. m_showing is
// true just while showDraft runs, when the signals come from the sheet's own writes.
void RoutineSheet::touch(RoutineDraft::Part part)
{
    if (!m_showing)
        m_draft.touched.insert(part);
}

void RoutineSheet::showDraft()
{
    // Puts the earlier value back on leaving the function, after the last refreshState.
    const QScopedValueRollback showing(m_showing, true);
    // setText moves the caret to the end and drops the undo history even for equal text, which
    // would disturb someone typing, so it is called for a real difference alone.
    if (m_name->text() != m_draft.name)
        m_name->setText(m_draft.name);
    if (m_prompt->toPlainText() != m_draft.prompt) {
        m_prompt->setPlainText(m_draft.prompt);
        // setPlainText leaves the caret at the start; it goes to the end, as when the sheet opens.
        m_prompt->moveCursor(QTextCursor::End);
    }
    select(m_cadence, m_draft.cadence);
    select(m_every, qint64(m_draft.every) == m_draft.every ? QVariant(int(m_draft.every)) : QVariant());
    m_once->setDateTime(m_draft.once);
    m_time->setTime(m_draft.time);
    for (auto *day : findChildren<DayToggle *>())
        day->setChecked(m_draft.days.contains(day->property("day").toInt()));
    select(m_permissions, m_draft.permissions);
    select(m_into, m_draft.into);
    m_enabled->setChecked(m_draft.enabled);
    // The pickers run no handler when set from code, so the schedule rows and the note are brought
    // up to date here.
    refreshState();
}

void RoutineSheet::refreshChoices()
{
    const Snapshot &snapshot = m_store.snapshot.get();
    // The parts the user left follow the runner's changes to the routine.
    if (m_stored) {
        // This comes before the pickers are refilled, because the selections below read the draft.
        // A routine that is gone leaves the draft as it was.
        if (const Routine *routine = m_stored->get(); routine) {
            m_draft.follow(*routine);
            showDraft();
        }
    }
    // clear also drops the selection, so each refill of a picker ends with select. A draft value
    // missing from the new list shows as no choice and stays in the draft.
    m_project->clear();
    // The picker draws its text as it is, cut mid-letter past its edge: a long name is given to it
    // already ending in "…", whole in its tooltip.
    const QFontMetrics metrics(m_project->font());
    for (const Project &project : snapshot.projects) {
        m_project->addItem(metrics.elidedText(project.name, Qt::ElideRight, projectNameWidth), project.id);
        m_project->setItemData(m_project->count() - 1, project.name, Qt::ToolTipRole);
    }
    select(m_project, m_draft.projectID);

    const bool hasCodex = std::any_of(snapshot.accounts.begin(), snapshot.accounts.end(),
                                      [](const Account &a) { return a.provider == Account::Provider::codex; });
    // Without a Codex account there is no kind to choose and the row goes away; the draft keeps
    // its kind all the same.
    showRows(m_kindRows, hasCodex);
    select(m_kind, int(m_draft.kind));

    const QList<Account> accounts = RoutineDraft::accountsFor(snapshot, m_draft.kind);
    m_account->clear();
    for (const Account &account : accounts)
        m_account->addItem(account.label, account.id);
    select(m_account, m_draft.accountID);
    // With one account or none there is nothing to choose, so the row is hidden, while the draft's
    // accountID stays as it is.
    showRows(m_accountRows, accounts.size() >= 2);

    m_model->clear();
    // Its empty id equals the draft's empty model, so select lands here when no model is named.
    m_model->addItem(tr("El de la cuenta"), QString());
    if (m_draft.kind == Agent::Kind::codex) {
        for (const CodexModel &model : snapshot.codexModels.value_or(QList<CodexModel>()))
            m_model->addItem(model.displayName, model.id);
    } else {
        for (const ClaudeModel &model : ClaudeModel::catalogue(snapshot.claudeModels))
            m_model->addItem(model.displayName, model.id);
    }
    select(m_model, m_draft.model);
}

void RoutineSheet::refreshState()
{
    // m_save is the last control made in the constructor; before that, some of those used below
    // may not exist yet.
    if (!m_save)
        return;
    const bool every = m_draft.cadence == u"every";
    const bool once = m_draft.cadence == u"once";
    showRows(m_everyRows, every);
    showRows(m_onceRows, once);
    // Any other cadence counts as daily, just as in RoutineDraft::schedule.
    showRows(m_dailyRows, !every && !once);
    // Shows in advance the name savedName will send if the field stays empty.
    m_name->setPlaceholderText(m_draft.prompt.isEmpty() ? tr("Opcional: sale de lo que hace")
                                                        : RoutineRules::autoName(m_draft.prompt));
    m_intoNote->setText(m_draft.into == u"new_agent"
                            ? tr("Cada corrida empieza limpia, con su propia tarjeta en el tablero.")
                            : tr("Sigue la conversación de la vez anterior, en la misma tarjeta."));
    const std::optional<QString> blocker = m_draft.blocker();
    m_blocker->setFullText(blocker.value_or(QString()));
    m_blocker->setVisible(blocker.has_value());
    // The user can go on editing while saving is blocked; handlers for parts that matter to
    // blocker come back here and enable the button again.
    m_save->setEnabled(!blocker);
    m_save->setToolTip(blocker.value_or(QString()));
}

void RoutineSheet::save()
{
    // What the user changed goes over the routine as the runner holds it now; a routine gone
    // meanwhile has closed the sheet.
    if (m_stored) {
        const Routine *routine = m_stored->get();
        if (!routine)
            return;
        m_draft.follow(*routine);
    }
    // Checked again because follow may just have changed the draft, and because the prompt's
    // `submitted` signal comes here without passing through the button and its disabled state.
    if (m_draft.blocker())
        return;
    // The id is given for a stored routine and left out for a new one.
    const std::optional<QString> id = m_stored ? std::optional(m_stored->id()) : std::nullopt;
    const std::optional<QString> offeredBy = m_request.offer ? std::optional(m_request.offer->agentID) : std::nullopt;
    m_store.saveRoutine(id, m_draft.body(), offeredBy);
    // Closes as soon as the body is handed over, without looking at what saveRoutine returns.
    accept();
}

} // namespace corvane
