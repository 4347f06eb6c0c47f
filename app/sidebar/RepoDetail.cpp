/*
 * Fills the popover column from the latest snapshot and runs git actions from its buttons. Each
 * rebuild clears the column and lays it out anew from what current() finds, so no widget is
 * updated in place. A click goes through start(): a push asks first and then joins the other
 * actions in run(), which sets m_running, rebuilds, waits for the store and rebuilds again.
 * m_running is thus the one piece of view state, and the layout reads it to disable push and pull
 * and to show the turning mark.
 */
#include "sidebar/RepoDetail.h"

#include "link/Names.h"

#include "link/Guarded.h"
#include "sidebar/Follow.h"
#include "sidebar/RepoText.h"
#include "sidebar/SidebarPaint.h"
#include "store/Desktop.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/BusyIndicator.h"
#include "ui/ClearLayout.h"
#include "ui/CutLabel.h"
#include "ui/Labels.h"
#include "ui/PillButton.h"
#include "ui/QuietButton.h"
#include "ui/Separated.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace corvane {

namespace {

// The buttons keep their whole titles on one line: where this font makes a row of them wider
// than `width`, the detail grows to hold it. Measured from the buttons themselves: a detail
// built again while it shows holds buttons that show only at the next turn, which its layout
// would count as none.
int widthHolding(const QList<QHBoxLayout *> &rows, int width, const QMargins &margins)
{
    // With margins of 14 and 14, buttons of 100 and 90 and a spacing of 6, a row needs 28 + 190 +
    // 6 = 224, so a width of 290 stands; a row needing 310 raises it to 310 for the rows after it
    // too.
    for (QHBoxLayout *row : rows) {
        int needed = margins.left() + margins.right();
        int buttons = 0;
        for (int i = 0; i < row->count(); ++i) {
            // Stretches in the row hold no widget and are passed over; the stacked fetch place
            // counts as one button.
            if (QWidget *button = row->itemAt(i)->widget()) {
                button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                needed += button->sizeHint().width();
                ++buttons;
            }
        }
        width = std::max(width, needed + row->spacing() * std::max(0, buttons - 1));
    }
    return width;
}

} // namespace

// The column gets its margins before m_follow runs, because the rebuild handed to it fills that
// column and measures with those margins.
RepoDetail::RepoDetail(Store &store, QString projectID, std::optional<QString> folder, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_projectID(std::move(projectID))
    , m_folder(std::move(folder))
    , m_column(new QVBoxLayout(this))
    , m_follow(new Follow(this, [this] { rebuild(); }))
{
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(12);
    m_follow->run();
}

// Returns copies, so a caller may keep the pair across a wait while the snapshot is replaced. With
// m_folder set, only that folder's own repo counts, not the project's; a folder that is gone or
// has no repo gives none.
std::optional<std::pair<Project, RepoStatus>> RepoDetail::current() const
{
    for (const Project &project : m_store.snapshot.get().projects) {
        if (project.id != m_projectID)
            continue;
        if (!m_folder)
            return project.repo ? std::optional(std::pair(project, *project.repo)) : std::nullopt;
        for (const Folder &folder : project.folders.value_or(QList<Folder>())) {
            if (folder.name == *m_folder && folder.repo)
                return std::pair(project, *folder.repo);
        }
    }
    return std::nullopt;
}

void RepoDetail::rebuild()
{
    clearLayout(m_column);
    // This is the class constant, which hides QWidget::width(). Going back to it first lets a
    // detail that had grown for long titles shrink again, and it is the width that stays when the
    // project is gone.
    setFixedWidth(width);
    const auto found = current();
    if (!found)
        return;
    // Both names refer into `found`, which has to live until the layout is done.
    const auto &[project, repo] = *found;
    QList<QHBoxLayout *> wholeRows;
    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    // Long names and branches are cut, never clipped: the popover keeps its width.
    header->addWidget(
        new CutLabel(Names::inLine(m_folder ? *m_folder : project.name), 14, QFont::DemiBold, std::nullopt, this));
    header->addWidget(new CutLabel(RepoText::whereabouts(repo), 12, QFont::Normal, BUI::text2, this));
    m_column->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    int line = 0;
    for (const RepoText::Fact &fact : RepoText::facts(repo)) {
        grid->addWidget(new ToneLabel(fact.label, 12, QFont::Normal, BUI::text2, this), line, 0);
        auto *value = new CutLabel(fact.value, 12, QFont::Normal,
                                   fact.alert ? std::optional(Theme::danger) : std::nullopt, this);
        // Cutting in the middle keeps both ends of a long value, such as a branch name, readable.
        value->setCutAt(Qt::ElideMiddle);
        // The row number moves on only here, after label and value have both used it.
        grid->addWidget(value, line++, 1);
    }
    grid->setColumnStretch(1, 1);
    m_column->addLayout(grid);

    if (repo.changes >= 1) {
        auto *note = new ToneLabel(RepoText::changesNote, 11, QFont::Normal, BUI::text3, this);
        note->setWordWrap(true);
        m_column->addWidget(note);
    }

    // Without a remote there is nothing to push to or fetch from, so the whole row is left out
    // rather than disabled.
    if (repo.remote) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(6);
        const bool busy = m_running.has_value();
        auto *push = new PillButton(RepoText::pushTitle(repo), PillButton::Kind::soft, true, this);
        push->setEnabled(RepoText::canPush(repo, busy));
        connect(push, &QPushButton::clicked, this, [this] { start(QStringLiteral("push")); });
        auto *pull = new PillButton(tr("Traer"), PillButton::Kind::soft, true, this);
        pull->setEnabled(RepoText::canPull(repo, busy));
        connect(pull, &QPushButton::clicked, this, [this] { start(QStringLiteral("pull")); });
        actions->addWidget(push);
        actions->addWidget(pull);
        // The list keeps the pointer, so the fetch place added further down is still measured at
        // the end.
        wholeRows << actions;
        actions->addStretch(1);
        // While an action runs, a turning mark stands in the place of "Revisar remoto", as wide:
        // the row, and with it the detail, keeps its width through every phase.
        auto *fetchPlace = new QStackedWidget(this);
        // Built without a parent, like the page beside it: the stack takes both over when they are
        // added.
        auto *fetch = new PillButton(tr("Revisar remoto"), PillButton::Kind::soft, true);
        connect(fetch, &QPushButton::clicked, this, [this] { start(QStringLiteral("fetch")); });
        auto *working = new QWidget;
        auto *centred = new QHBoxLayout(working);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(new BusyIndicator(13), 0, Qt::AlignCenter);
        fetchPlace->addWidget(fetch);
        fetchPlace->addWidget(working);
        fetchPlace->setCurrentWidget(busy ? working : fetch);
        actions->addWidget(fetchPlace);
        m_column->addLayout(actions);
    }

    const QList<RepoText::Link> links = RepoText::links(repo);
    if (!links.isEmpty()) {
        m_column->addWidget(new Hairline(this));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        for (const RepoText::Link &link : links) {
            QPushButton *button = quietButton(link.title);
            button->setParent(this);
            button->setToolTip(Labels::plainTip(link.help));
            button->setCursor(Qt::PointingHandCursor);
            // The address is copied into the handler, since the list it comes from ends with this
            // call.
            connect(button, &QPushButton::clicked, this,
                    [this, url = link.url] { m_store.services().desktop->openUrl(url); });
            row->addWidget(button);
        }
        row->addStretch(1);
        m_column->addLayout(row);
        wholeRows << row;
    }
    // Measured last, once the rows hold all their buttons; the links row counts as much as the
    // actions row.
    setFixedWidth(widthHolding(wholeRows, width, m_column->contentsMargins()));
    adjustSize();
    // The window around the detail does not follow its new size by itself; when the detail is its
    // own window, the line above has done it.
    if (QWidget *top = window(); top != this)
        top->adjustSize();
}

// The state is looked up again at the click, as the buttons may have been built from an older
// snapshot, and a second action is dropped while one runs. The tasks returned are not kept: a
// QCoro task starts at once and runs on without its handle.
void RepoDetail::start(const QString &action)
{
    const auto found = current();
    if (!found || m_running)
        return;
    if (action == u"push")
        push(found->first, found->second);
    else
        run(action);
}

// The parameters are taken by value because the coroutine outlives the locals of start() that they
// come from.
QCoro::Task<> RepoDetail::push(Project project, RepoStatus repo)
{
    // The question takes the focus, and the detail may close under it: the user's
    // yes pushes all the same.
    const QPointer<RepoDetail> alive(this);
    // Whatever is needed after the question is taken out of the object now, since `this` may be
    // gone by then.
    Store &store = m_store;
    const std::optional<QString> folder = m_folder;
    const RepoText::Question question = RepoText::pushQuestion(repo);
    // The question stands while its project does, on the connection it was asked on.
    const Held<Project> held(store, project.id);
    std::function<bool()> holds = [held] { return bool(held); };
    const bool accepted = co_await store.confirm(question.title, question.message, tr("Subir"), false, {}, std::nullopt,
                                                 std::move(holds));
    if (!accepted)
        co_return;
    // With the detail still there, run() shows the progress and looks the project up afresh. With
    // it gone, the store is asked directly, without a progress mark, and only if the project is
    // still held.
    if (alive)
        co_await alive->run(QStringLiteral("push"));
    else if (held)
        co_await store.git(QStringLiteral("push"), *held.get(), folder);
}

QCoro::Task<> RepoDetail::run(QString action)
{
    const auto found = current();
    if (!found)
        co_return;
    // Set before the rebuild, which reads it to disable the buttons and show the mark.
    m_running = action;
    rebuild();
    // The lines after the wait touch members, so the wait is tied to this object.
    co_await guarded(this, m_store.git(action, found->first, m_folder));
    // Cleared before the rebuild, so the buttons come back as the snapshot of that moment allows.
    m_running.reset();
    rebuild();
}

} // namespace corvane
