/*
 * Shows an agent's run settings as rows of menus and turns each pick into a store request. The
 * tracker runs refresh, which gathers the rows from RunChoices and calls build only when they
 * differ from those on show. A pick goes to choose, which looks the agent up again and lets
 * RunChoices decide whether there is anything to send. m_shown holds what the menus stand for, so
 * it is set before build and read again after each pick.
 */
#include "mascot/AgentWork.h"

#include "link/Names.h"

#include "store/Store.h"
#include "ui/SelectMenu.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int rowHeight = 38;

// A hairline between two rows.
class Rule : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), BUI::line.resolve(this)); }
};

} // namespace

AgentWork::AgentWork(Store &store, QString agentID, QWidget *parent)
    : SoftPanel(Radius::xl, 0.04, parent)
    , m_store(store)
    , m_agentID(std::move(agentID))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

// Empty until the agent has been found once and its rows built.
QList<SelectMenu *> AgentWork::menus() const
{
    return m_content ? m_content->findChildren<SelectMenu *>() : QList<SelectMenu *>();
}

void AgentWork::refresh()
{
    // If the agent is gone, the last rows stay as they were.
    const std::optional<Agent> &agent = m_store.agent(m_agentID);
    if (!agent)
        return;
    const Snapshot &snapshot = m_store.snapshot();
    // The order is that of the fields in Rows: account, model, effort, mode, and then the note,
    // which is set only for a pending move.
    Rows rows{RunChoices::accountRow(*agent, snapshot), RunChoices::modelRow(*agent, snapshot),
              RunChoices::effortRow(*agent, snapshot), RunChoices::modeRow(*agent), std::nullopt};
    if (const std::optional<Account> pending = RunChoices::pending(*agent, snapshot))
        rows.pendingNote = tr("Pasa a %1 al terminar el turno").arg(Names::inLine(pending->label));
    // Snapshots arrive often: the rows (and any open menu) stay unless what they show changes.
    if (rows == m_shown)
        return;
    m_shown = rows;
    build(rows);
}

void AgentWork::build(const Rows &rows)
{
    // The old rows and their menus go at once, so the layout never holds two sets. On the first
    // build the pointer is null and this does nothing.
    delete m_content;
    m_content = new QWidget(this);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The index ties a menu to its setting, and it must mean the same here, in Rows::row and in
    // choose: 0 account, 1 model, 2 effort, 3 permissions.
    const auto row = [&](int index, const QString &title, const RunRow &choices) {
        auto *line = new QWidget;
        line->setFixedHeight(rowHeight);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(Space::lg, 0, Space::lg, 0);
        layout->setSpacing(Space::lg);
        layout->addWidget(new ToneLabel(title, TextSize::body));
        layout->addStretch(1);
        layout->addSpacing(Space::md);
        auto *menu = new SelectMenu(choices.options);
        // An account or a model of the runner's own naming may be long: it gives way, ending in "…".
        menu->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        menu->setSelection(choices.chosen);
        menu->setAccessibleName(title);
        // The handler captures the index and the menu by value, because it runs after build has
        // returned.
        connect(menu, &SelectMenu::activated, this, [this, index, menu](const QVariant &value) {
            choose(index, value.toString());
            // The menu shows what the runner reports until a snapshot brings the new value.
            if (m_shown)
                menu->setSelection(m_shown->row(index).chosen);
        });
        layout->addWidget(menu);
        stack->addWidget(line);
    };
    // Inset on the leading side only, so the line starts level with the titles and runs to the far
    // edge.
    const auto rule = [&] {
        auto *inset = new QHBoxLayout;
        inset->setContentsMargins(Space::lg, 0, 0, 0);
        inset->addWidget(new Rule);
        stack->addLayout(inset);
    };
    row(0, tr("Cuenta"), rows.account);
    if (rows.pendingNote) {
        auto *note = new ToneLabel(*rows.pendingNote, TextSize::micro, QFont::Normal, BUI::text2);
        note->setTextFormat(Qt::PlainText);
        // A long account name takes a second line rather than leaving the panel.
        note->setWordWrap(true);
        note->setContentsMargins(Space::lg, 0, Space::lg, Space::md);
        stack->addWidget(note);
    }
    rule();
    row(1, tr("Modelo"), rows.model);
    rule();
    row(2, tr("Esfuerzo"), rows.effort);
    rule();
    row(3, tr("Permisos"), rows.mode);
    m_layout->addWidget(m_content);
}

// The value is the id of the picked option. RunChoices returns nothing for a pick that changes
// nothing or cannot be sent, such as the model already in use, and then the store is not called.
void AgentWork::choose(int row, const QString &value)
{
    const std::optional<Agent> &found = m_store.agent(m_agentID);
    if (!found)
        return;
    // The copy keeps the agent the same throughout the store call, whatever happens to the value
    // behind found.
    const Agent agent = *found;
    switch (row) {
    case 0:
        if (const auto account = RunChoices::accountChoice(agent, m_store.snapshot.peek(), value))
            m_store.switchAccount(agent, *account);
        break;
    case 1:
        if (const auto model = RunChoices::modelChoice(agent, value))
            m_store.setModel(agent, *model);
        break;
    case 2:
        if (const auto effort = RunChoices::effortChoice(agent, value))
            m_store.setEffort(agent, *effort);
        break;
    case 3:
        if (const auto mode = RunChoices::modeChoice(agent, value)) {
            if (*mode == RunChoices::bypass)
                m_store.skipPermissions(agent); // asks first; runs on by itself
            else
                m_store.setMode(agent, *mode);
        }
        break;
    }
}

} // namespace corvane
