// The walk's steps that leave a control open on something of the runner's (a row's menu, the
// rename field, an editor, a confirmation, a popover, the switcher) and the user's next step on
// it, and how the walk keeps each control in mind with what it acts on and what the user gave
// in it.

#include "WindowWalk.h"

#include "card/CardWidget.h"
#include "card/DragStrip.h"
#include "card/RenameField.h"
#include "mascot/ZozevEditor.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewTile.h"
#include "sessions/ConversationSwitcher.h"
#include "sessions/RoutineRow.h"
#include "sessions/RoutineSheet.h"
#include "sessions/RoutinesPage.h"
#include "sessions/SidebarSections.h"
#include "sheets/NewAgentSheet.h"
#include "shell/RootView.h"
#include "sidebar/ProjectLookEditor.h"
#include "sidebar/Sidebar.h"
#include "sidebar/TreeView.h"
#include "support/Wait.h"
#include "ui/ConfirmSheet.h"
#include "ui/FormTextField.h"
#include "ui/PillButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace corvane::test {

namespace {

// What the user types into a field: names and words of every script a name may have.
const QStringList typedTexts{QStringLiteral("Revis"),     QStringLiteral("Cobros de marzo"),
                             QStringLiteral("Ñandú"),     QStringLiteral("Βήτα"),
                             QStringLiteral("revisor"),   QStringLiteral("responde en español"),
                             QStringLiteral("Informe 2"), QStringLiteral("Despliegue nocturno")};

// Tells the confirmations the walk waits for from other controls. Both casts give null for a null
// widget, so that answers false.
bool isConfirmation(const QWidget *widget)
{
    return qobject_cast<const ConfirmSheet *>(widget) || qobject_cast<const QMessageBox *>(widget);
}

// Matches the widget that holds the look editor, not the editor itself: findChild looks at
// descendants and leaves out the widget it is called on. What the walk keeps as the control is
// thus the container, and fieldsInFront asks the same question of it.
bool isLookEditor(const QWidget *widget)
{
    return widget && widget->findChild<ProjectLookEditor *>();
}

// Makes a ControlKind test out of a widget class, to be handed over as is<QMenu>. A subclass of
// Kind matches too, and a null widget does not.
template <typename Kind>
bool is(const QWidget *widget)
{
    return qobject_cast<const Kind *>(widget) != nullptr;
}

// The entries of the rows' menus that the walk takes, and what choosing one asks of its item.
struct Entry {
    // Compared whole with the label shown, once its mnemonic marks are off. «Eliminar…» and
    // «Eliminar» are therefore two entries, and a label missing from the table is not taken from
    // it.
    QString text;
    QString field; // the field an edit sends, if the choice is one
    QJsonValue value;
    // Left empty when the choice opens nothing to wait for. chooseIn and the sheet-button step
    // test it before they look for a new control.
    ControlKind opens = {}; // a confirmation, an editor or a popover
};
// An entry with a field is an edit, noted on the item before the choice is made: «Pausar» notes
// enabled as false. One with a kind leads to another control, which is then waited for. «Correr
// ahora» has neither, so it is chosen and nothing more is noted.
const QList<Entry> menuEntries{
    {QStringLiteral("Archivar"), QStringLiteral("archived"), true},
    {QStringLiteral("Traer de vuelta"), QStringLiteral("archived"), false},
    {QStringLiteral("Pausar"), QStringLiteral("enabled"), false},
    {QStringLiteral("Activar"), QStringLiteral("enabled"), true},
    {QStringLiteral("Correr ahora"), {}, {}},
    {QStringLiteral("Eliminar…"), {}, {}, isConfirmation},
    {QStringLiteral("Eliminar"), {}, {}, isConfirmation},
    {QStringLiteral("Renombrar…"), {}, {}, is<QMessageBox>},
    {QStringLiteral("Personalizar Zozev…"), {}, {}, is<ZozevEditor>},
    {QStringLiteral("Cambiar nombre…"), {}, {}, isLookEditor},
    {QStringLiteral("Color e ícono…"), {}, {}, isLookEditor},
    {QStringLiteral("Quitar de Corvane…"), {}, {}, isConfirmation},
};

// The buttons of sheets and confirmations that the walk presses, and what pressing one asks.
const QList<Entry> sheetButtons{
    {QStringLiteral("Guardar"), {}, {}},
    {QStringLiteral("Listo"), {}, {}},
    {QStringLiteral("Cancelar"), {}, {}},
    {QStringLiteral("Correr ahora"), {}, {}},
    {QStringLiteral("Eliminar"), {}, {}, isConfirmation},
    {QStringLiteral("Eliminar tarea"), {}, {}},
    {QStringLiteral("Eliminar agente"), {}, {}},
    {QStringLiteral("Detener y eliminar"), {}, {}},
    {QStringLiteral("Quitar"), {}, {}},
    {QStringLiteral("Renombrar"), {}, {}},
    {QStringLiteral("Pausar"), QStringLiteral("enabled"), false},
    {QStringLiteral("Archivar"), QStringLiteral("archived"), true},
};

// A button's text carries the & that marks its shortcut letter, so «&Guardar» has to become
// «Guardar» before it is looked up in sheetButtons.
QString textOf(const QAbstractButton *button)
{
    return button->text().remove(u'&');
}

} // namespace

// ---- Controls kept in mind ----

std::optional<QString> WindowWalk::openOn(const Subject &subject, const QString &what, const QString &line,
                                          const std::function<void()> &input, ControlKind kind, bool mayWait)
{
    // Set before the input, because input() may not return until a menu's own loop has ended.
    // Whatever runs within that loop then finds the opening already described.
    m_opening = Opening{subject, what, std::move(kind), mayWait};
    // Told now: a control that holds the input in a loop of its own has steps taken within it.
    m_announced = line;
    // The input runs here and now, before openOn returns, which is why callers can hand over a
    // lambda that captures their locals by reference.
    input();
    // Returns at once if the opening was already taken up during the input, since taking it up
    // empties m_opening.
    keepOpened();
    return line;
}

namespace {

// What shows in front: a popup, a sheet or alert, the field that has the keyboard.
QList<QWidget *> inFront(QWidget *popup, QWidget *modal)
{
    // The order is a preference: keepOpened takes the first widget that fits, so a popup wins over
    // the sheet beneath it. A sheet or popup that itself has the focus is listed twice, and
    // callers must bear that.
    QList<QWidget *> front;
    for (QWidget *candidate : {popup, modal, QApplication::focusWidget()})
        if (candidate && candidate->isVisible())
            front << candidate;
    return front;
}

} // namespace

// Turns the pending opening into a kept control. It looks for a widget in front that is of the
// expected kind and not yet kept, and records it with its subject. With no opening pending it does
// nothing.
void WindowWalk::keepOpened()
{
    if (!m_opening)
        return;
    // Taken out of m_opening before the wait below, so one opening is dealt with once, even if
    // this method is entered again meanwhile.
    const Opening opening = *std::exchange(m_opening, std::nullopt);
    // A control already kept may still be in front and of the very kind awaited, as when a button
    // of one confirmation leads to another. Without this test the old one would be recorded again
    // as the new one.
    const auto kept = [this](const QWidget *widget) {
        return std::ranges::any_of(m_controls, [&](const OpenControl &control) { return control.widget == widget; });
    };
    QWidget *control = nullptr;
    // The control may take a moment to show, so the front is looked at afresh on each try, for up
    // to two seconds. The first widget that fits ends the wait.
    waitUntil(
        [&] {
            for (QWidget *candidate : inFront(popup(), modal()))
                if (opening.kind(candidate) && !kept(candidate))
                    return (control = candidate) != nullptr;
            return false;
        },
        2s);
    // The runner chosen at this moment is stored with the control, and controlsFault later
    // compares it with the current one. If nothing showed, the opening moves to m_awaited when it
    // may wait and is dropped otherwise: a click that opens nothing is no fault here.
    if (control)
        m_controls.append({control, opening.what, opening.subject, store->serverID.peek(), {}});
    else if (opening.mayWait)
        m_awaited.append(opening);
}

// Picks up controls that showed after keepOpened had stopped waiting for them. It looks once at
// what is in front, without waiting, and pairs a widget not yet kept with the first awaited
// opening whose kind it fits.
void WindowWalk::keepAwaited()
{
    for (QWidget *candidate : inFront(popup(), modal())) {
        // This also covers a widget listed twice by inFront: the first pass keeps it and the
        // second finds it kept, so it cannot use up two awaited openings.
        if (std::ranges::any_of(m_controls, [&](const OpenControl &control) { return control.widget == candidate; }))
            continue;
        const auto awaited = std::ranges::find_if(m_awaited,
                                                  [&](const Opening &opening) { return opening.kind(candidate); });
        if (awaited == m_awaited.end())
            continue;
        // The runner noted is the one chosen when the control is seen, not the one chosen when the
        // user asked for it.
        m_controls.append(
            {candidate, awaited->what + QStringLiteral(", shown later"), awaited->subject, store->serverID.peek(), {}});
        // One opening accounts for one control. It is erased after its text and subject have been
        // copied into the new record, as the iterator is no longer valid afterwards.
        m_awaited.erase(awaited);
    }
}

// Finds the kept control that a widget lies in, or null. The pointer leads into m_controls, so it
// holds only until that list next gains or loses an entry: callers copy the subject and the
// description before they click, type or record a choice.
OpenControl *WindowWalk::controlOf(const QWidget *widget)
{
    // The innermost: a field of a sheet belongs to the sheet, not to the menu that opened it.
    OpenControl *found = nullptr;
    // Entries whose widget is null are passed over. These are controls that were destroyed and the
    // choices userGave records without a widget; they stay in the list until requestsFault has
    // read their edits.
    for (OpenControl &control : m_controls)
        if (control.widget && within(widget, control.widget) && (!found || within(control.widget, found->widget)))
            found = &control;
    return found;
}

// Notes what the user asked of an item, which requestsFault compares with what the runner
// received. The value goes to the control that holds the widget, or to a record of its own when no
// kept control does.
void WindowWalk::userGave(const QWidget *widget, const Subject &subject, const QString &field, const QJsonValue &value)
{
    if (OpenControl *control = widget ? controlOf(widget) : nullptr) {
        // A later value for the same field replaces the earlier one, so typing twice into a name
        // leaves the last text as the edit that is expected.
        control->edits.insert(field, value);
        return;
    }
    // A choice that closes as it is made: kept until the check that reads what it sent.
    m_controls.append({nullptr, QStringLiteral("a choice"), subject, store->serverID.peek(), {{field, value}}});
}

// Told that an item was removed, archived or brought back, it drops the edits of the controls for
// which that means the item is gone. The controls themselves stay in the list, so controlsFault
// still checks that they close.
void WindowWalk::itemWent(const QString &list, const QString &id, Went how)
{
    for (OpenControl &control : m_controls) {
        if (control.subject.list != list || control.subject.id != id)
            continue;
        // Removal counts for any control. Archiving an agent ends the edits of its sidebar menu,
        // which is deletedOrArchived, but not those of an alert marked deleted. Bringing it back
        // ends those of the archived row's menu, which is deletedOrBack. goneFor draws the same
        // lines.
        const bool gone = how == Went::removed
            || (how == Went::archived && control.subject.gone == Subject::Gone::deletedOrArchived)
            || (how == Went::broughtBack && control.subject.gone == Subject::Gone::deletedOrBack);
        // Nothing is left for what the user typed to act on: sending it is no longer the user's wish.
        if (gone)
            control.edits = {};
    }
}

// Null when nothing pops up, and also when the popup is something other than a menu, such as a
// popover.
QMenu *WindowWalk::openMenu() const
{
    return qobject_cast<QMenu *>(popup());
}

// Chooses an entry by its text and notes what the choice asks of the item. It returns the line
// that tells the step, or nothing when the hands could not choose the entry. A menu that is not
// kept can be chosen in as well, but then no edit or opening is noted.
std::optional<QString> WindowWalk::chooseIn(QMenu *menu, const QString &text)
{
    const OpenControl *kept = controlOf(menu);
    // Copied out of the kept control before anything else happens: the choice closes the menu and
    // may change m_controls, after which the pointer cannot be relied on.
    const std::optional<Subject> subject = kept ? std::optional(kept->subject) : std::nullopt;
    const QString what = kept ? kept->what : QStringLiteral("a menu");
    const auto entry = std::ranges::find(menuEntries, text, &Entry::text);
    // Noted before the choice, because the request may leave as the entry is chosen, and a check
    // that then reads the log must already know the user asked for it.
    if (subject && entry != menuEntries.end() && !entry->field.isEmpty())
        userGave(menu, *subject, entry->field, entry->value);
    const QString line = QStringLiteral("choose «%1» in %2").arg(text, what);
    m_announced = line;
    if (!m_hands.choose(menu, text))
        return std::nullopt;
    // Here the new control is looked for after the choice, not around it as in openOn. One that
    // takes longer than keepOpened waits is left in m_awaited, for keepAwaited to find.
    if (subject && entry != menuEntries.end() && entry->opens) {
        // What it opens acts on the same item, until the runner deletes it.
        Subject opened = *subject;
        // The menu's own rule may be stricter. A sidebar agent's menu is stale once the agent is
        // archived, while the alert its «Renombrar…» opened may stay until the agent is deleted.
        opened.gone = Subject::Gone::deleted;
        m_opening = Opening{opened, QStringLiteral("what «%1» opened from %2").arg(text, what), entry->opens, true};
        keepOpened();
    }
    return line;
}

// Pairs the archived section's visible buttons with the store's archived agents by position, since
// nothing read from a button says which agent it stands for. Both must be in the same order, or a
// step would name the wrong agent.
QList<std::pair<QPushButton *, Subject>> WindowWalk::archivedRows() const
{
    QList<std::pair<QPushButton *, Subject>> rows;
    const auto *section = window->findChild<ArchivedSection *>();
    // A folded section, like a hidden or absent one, offers no rows to click.
    if (!section || !section->isVisible() || !section->unfolded())
        return rows;
    // One row per archived card, in the order the window keeps them.
    const QList<Agent> &archived = store->archived.peek();
    // The rows are plain push buttons, told from the section's others by their tooltip. If that
    // text changes in the window, it must change here too, or no row is found.
    QList<QPushButton *> buttons;
    for (QPushButton *row : section->findChildren<QPushButton *>())
        if (row->isVisible() && row->toolTip() == u"Traer de vuelta al tablero")
            buttons << row;
    // Stops at the shorter list, as the view and the store may differ for a moment: three buttons
    // over two archived agents give two pairs.
    for (qsizetype i = 0; i < buttons.size() && i < archived.size(); ++i)
        rows.append(
            {buttons[i],
             Subject{QStringLiteral("agents"), archived[i].id, archived[i].shownName(), Subject::Gone::deletedOrBack}});
    return rows;
}

// Lists the fields the user could type into now, with the name under which an edit sends them. It
// is empty when what is in front belongs to no kept control, as there would be no item to tie the
// text to.
QList<std::pair<QWidget *, QString>> WindowWalk::fieldsInFront()
{
    // Just the frontmost counts: while a popup shows, the fields of a sheet under it are not
    // offered.
    QWidget *front = popup() ? popup() : modal() ? modal() : QApplication::focusWidget();
    const OpenControl *control = front ? controlOf(front) : nullptr;
    if (!control)
        return {};
    // Each field of the control that edits a field of its item, by the name the item's edit sends.
    QList<std::pair<QWidget *, QString>> fields;
    if (auto *editor = qobject_cast<ZozevEditor *>(control->widget)) {
        fields = {{editor->nameField(), QStringLiteral("name")},
                  {editor->roleField(), QStringLiteral("role")},
                  {editor->instructionsField(), QStringLiteral("instructions")}};
    } else if (auto *sheet = qobject_cast<RoutineSheet *>(control->widget)) {
        fields = {{sheet->promptField(), QStringLiteral("prompt")}};
    } else if (auto *field = qobject_cast<RenameField *>(control->widget)) {
        // The rename field is both the control and its one field, unlike the sheets, whose fields
        // lie inside them.
        fields = {{field, QStringLiteral("name")}};
    } else if (qobject_cast<QMessageBox *>(control->widget) || control->widget->findChild<ProjectLookEditor *>()) {
        // Any line edit within an alert or look editor is taken to be the item's name. If one of
        // them gained a second line edit, it would need a case of its own here.
        for (QLineEdit *field : control->widget->findChildren<QLineEdit *>())
            fields.append({field, QStringLiteral("name")});
    }
    // An editor whose agent has gone has no fields.
    fields.removeIf(
        [](const auto &field) { return !field.first || !field.first->isVisible() || !field.first->isEnabled(); });
    return fields;
}

// ---- The actions ----

QList<Action> WindowWalk::controlActions()
{
    // Gathers the rows of the page and of the sidebar alike, so one routine may be listed twice.
    // It is asked anew by both the condition and the step, because rows come and go between steps.
    const auto routineRows = [this] {
        QList<RoutineRow *> rows;
        for (RoutineRow *row : window->findChildren<RoutineRow *>())
            if (row->isVisible())
                rows << row;
        return rows;
    };
    const auto routineSubject = [](const RoutineRow *row) {
        return Subject{QStringLiteral("routines"), row->routine().id, row->routine().name};
    };
    // Tells apart the two places that list a routine, for the lines of the walk. A row outside the
    // page, or any row when there is no page, is said to be in the sidebar.
    const auto whereRow = [this](const RoutineRow *row) {
        const auto *page = window->findChild<RoutinesPage *>();
        return page && within(row, page) ? QStringLiteral("on «Programadas»") : QStringLiteral("in the sidebar");
    };
    // Each action pairs a condition with a step. The step relies on its condition having just
    // held, and returns nothing when it finds no place to act. The helpers above are captured by
    // copy because the actions run after this method has returned.
    return {
        {QStringLiteral("right-click a sidebar row"), 3,
         [this] {
             const auto *sidebar = window->findChild<Sidebar *>();
             return windowFree() && sidebar && sidebar->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // No null check is needed, as the condition above has just found the sidebar visible.
             // The same holds for the page in the routines step and for the tree in the scrolling
             // one.
             TreeView *tree = window->findChild<Sidebar *>()->tree();
             QList<int> rows;
             for (int row = 0; row < tree->rows().size(); ++row)
                 if (tree->rows()[row].kind == TreeRow::Kind::agent || tree->rows()[row].kind == TreeRow::Kind::project)
                     rows << row;
             if (rows.isEmpty())
                 return std::nullopt;
             const int row = pick(rows, random);
             // The row's rectangle is in the viewport's coordinates, while the point that comes
             // back is used in the window's. The click goes to the window at that point, as a real
             // pointer's would, and not straight to the tree.
             const std::optional<QPoint> at = reachable(tree->viewport(), random, tree->rowRect(row));
             if (!at)
                 return std::nullopt;
             const TreeRow &shown = tree->rows()[row];
             const bool agent = shown.kind == TreeRow::Kind::agent;
             const Project *project = store->snapshot.peek().findProject(shown.projectID);
             // An agent's row leaves the sidebar's concern when archived, so its menu counts as
             // stale then too. An agent or project the window no longer knows still gets a
             // subject, with its id and a default name.
             const Subject subject = agent
                 ? Subject{QStringLiteral("agents"), shown.agentID,
                           windowAgent(shown.agentID).value_or(Agent()).shownName(), Subject::Gone::deletedOrArchived}
                 : Subject{QStringLiteral("projects"), shown.projectID, project ? project->name : QString()};
             const QString what = QStringLiteral("the menu of the sidebar's %1 row")
                                      .arg(agent ? QStringLiteral("agent") : QStringLiteral("project"));
             return openOn(
                 subject, what,
                 QStringLiteral("right-click the sidebar's row of «%1» (%2)").arg(subject.name, subject.id),
                 [&] { m_hands.rightClick(window->windowHandle(), *at); }, is<QMenu>);
         }},
        {QStringLiteral("right-click a routine row"), 4,
         [this, routineRows] { return windowFree() && !routineRows().isEmpty(); },
         [this, routineRows, routineSubject, whereRow](std::mt19937 &random) -> std::optional<QString> {
             RoutineRow *row = pick(routineRows(), random);
             const std::optional<QPoint> at = reachable(row, random);
             if (!at)
                 return std::nullopt;
             const Subject subject = routineSubject(row);
             return openOn(
                 subject, QStringLiteral("the menu of the routine row %1").arg(whereRow(row)),
                 QStringLiteral("right-click the row of routine «%1» (%2) %3")
                     .arg(subject.name, subject.id, whereRow(row)),
                 [&] { m_hands.rightClick(window->windowHandle(), *at); }, is<QMenu>);
         }},
        {QStringLiteral("right-click an archived row"), 2, [this] { return windowFree() && !archivedRows().isEmpty(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // Kept in a local, because the bindings below may refer to an element of this list
             // and must not outlive it.
             const QList<std::pair<QPushButton *, Subject>> rows = archivedRows();
             const auto &[row, subject] = pick(rows, random);
             const std::optional<QPoint> at = reachable(row, random);
             if (!at)
                 return std::nullopt;
             return openOn(
                 subject, QStringLiteral("the menu of the archived row"),
                 QStringLiteral("right-click the archived row of «%1» (%2)").arg(subject.name, subject.id),
                 [&] { m_hands.rightClick(window->windowHandle(), *at); }, is<QMenu>);
         }},
        {QStringLiteral("right-click an overview tile"), 2, [this] { return windowFree() && store->overview.peek(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             QList<OverviewTile *> tiles;
             for (OverviewTile *tile : window->findChildren<OverviewTile *>())
                 if (tile->isVisible())
                     tiles << tile;
             if (tiles.isEmpty())
                 return std::nullopt;
             OverviewTile *tile = pick(tiles, random);
             const std::optional<QPoint> at = reachable(tile, random);
             if (!at)
                 return std::nullopt;
             const Subject subject{QStringLiteral("agents"), tile->agent().id, tile->agent().shownName(),
                                   Subject::Gone::deletedOrArchived};
             return openOn(
                 subject, QStringLiteral("the menu of the overview tile"),
                 QStringLiteral("right-click the overview tile of «%1» (%2)").arg(subject.name, subject.id),
                 [&] { m_hands.rightClick(window->windowHandle(), *at); }, is<QMenu>);
         }},
        {QStringLiteral("choose in a menu"), 6, [this] { return controlOf(openMenu()) != nullptr; },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // The condition has made sure that this is a menu and that it is kept, so the choice
             // can be tied to an item.
             QMenu *menu = openMenu();
             QStringList offered;
             for (const QAction *action : menu->actions()) {
                 // An action's text may carry a shortcut after a tab and a mnemonic mark:
                 // «&Pausar\tP» is read as «Pausar», the form that menuEntries holds and that the
                 // hands are given.
                 const QString text = action->text().section(u'\t', 0, 0).remove(u'&');
                 if (action->isVisible() && action->isEnabled()
                     && std::ranges::find(menuEntries, text, &Entry::text) != menuEntries.end())
                     offered << text;
             }
             if (offered.isEmpty())
                 return std::nullopt;
             return chooseIn(menu, pick(offered, random));
         }},
        {QStringLiteral("rename a card in place"), 2, [this] { return windowFree() && !cardsInView().isEmpty(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // A card near enough to show its name, of an agent that has one to change.
             QList<CardWidget *> cards = cardsInView();
             cards.removeIf([](const CardWidget *card) {
                 return card->isZoomedOut() || card->model().agent().kind == Agent::Kind::shell;
             });
             if (cards.isEmpty())
                 return std::nullopt;
             CardWidget *card = pick(cards, random);
             QWidget *strip = header(card);
             if (!strip)
                 return std::nullopt;
             // The name's frame is in the card's unscaled units, so it is multiplied by the zoom
             // and then moved into the header's coordinates. A centre at 80,12 with a zoom of 0.5
             // gives 40,6, and the square aimed at runs from 38,4 to 42,8, well on the name.
             const QPoint name = strip->mapFrom(card, (card->model().nameFrame().center() * card->zoom()).toPoint());
             const std::optional<QPoint> at = reachable(strip, random, QRect(name - QPoint(2, 2), QSize(5, 5)));
             if (!at)
                 return std::nullopt;
             const Subject subject{QStringLiteral("agents"), card->id(), card->model().agent().name,
                                   Subject::Gone::deletedOrArchived};
             return openOn(
                 subject, QStringLiteral("the rename field"),
                 QStringLiteral("double-click the name of %1").arg(named(card)),
                 [&] { m_hands.doubleClick(window->windowHandle(), *at); }, is<RenameField>);
         }},
        {QStringLiteral("type in a field"), 5, [this] { return !m_minimised && !fieldsInFront().isEmpty(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // The pair is copied, since the list it comes from is gone by the end of this line.
             const auto [field, sent] = pick(fieldsInFront(), random);
             const OpenControl *control = controlOf(field);
             const Subject subject = control->subject;
             const QString what = control->what;
             // The click or the typing may close the control and destroy its field, so the field
             // is watched through a QPointer and tested after both.
             const QPointer<QWidget> typedInto = field;
             if (!field->hasFocus())
                 m_hands.click(field);
             // Typing goes to whatever has the keyboard. If the click did not give it to this
             // field, the text would land elsewhere and be noted against the wrong item, so the
             // step is given up.
             if (!typedInto || !typedInto->hasFocus())
                 return std::nullopt;
             const QString typed = pick(typedTexts, random);
             m_hands.type(typed);
             if (!typedInto)
                 return std::nullopt;
             const auto *line = qobject_cast<QLineEdit *>(typedInto);
             // The whole text is read back, as the field may have held something before and the
             // edit sends all of it. What is not a QLineEdit is taken to be a FormTextField: a new
             // kind of field in fieldsInFront must be read here too.
             const QString now = line ? line->text() : qobject_cast<FormTextField *>(typedInto)->toPlainText();
             // As the controls send it: names, roles and instructions trimmed, a prompt as typed.
             userGave(typedInto, subject, sent, sent == u"prompt" ? now : now.trimmed());
             // What the user typed is a name the window may show cut, as the runner's are.
             m_texts << now.trimmed();
             return QStringLiteral("type «%1» into the %2 field of %3 on «%4» (%5), which reads «%6»")
                 .arg(typed, sent, what, subject.name, subject.id, now);
         }},
        {QStringLiteral("press a sheet's button"), 4, [this] { return !m_minimised && !popup() && modal(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             QWidget *sheet = modal();
             QList<QPushButton *> buttons;
             for (QPushButton *button : sheet->findChildren<QPushButton *>())
                 if (button->isVisible() && button->isEnabled()
                     && std::ranges::find(sheetButtons, textOf(button), &Entry::text) != sheetButtons.end())
                     buttons << button;
             // The launch button is offered by its accessor, whatever its text, so it needs no
             // entry in sheetButtons.
             if (const auto *starting = qobject_cast<NewAgentSheet *>(sheet);
                 starting && starting->launchButton()->isEnabled())
                 buttons << starting->launchButton();
             if (buttons.isEmpty())
                 return std::nullopt;
             QPushButton *button = pick(buttons, random);
             // The text and the sheet's description are taken before the click, which may destroy
             // both the button and the sheet.
             const QString text = textOf(button);
             const OpenControl *kept = controlOf(sheet);
             const std::optional<Subject> subject = kept ? std::optional(kept->subject) : std::nullopt;
             const QString what = kept ? kept->what : QString::fromLatin1(sheet->metaObject()->className());
             const auto entry = std::ranges::find(sheetButtons, text, &Entry::text);
             if (subject && entry != sheetButtons.end() && !entry->field.isEmpty())
                 userGave(sheet, *subject, entry->field, entry->value);
             const QString line = QStringLiteral("press «%1» on %2").arg(text, what);
             // Of the buttons listed, «Eliminar» alone has a kind to wait for, and this needs a
             // kept sheet to know the item. The others, and any button of a sheet not kept, are
             // simply clicked below.
             if (subject && entry != sheetButtons.end() && entry->opens) {
                 Subject opened = *subject;
                 opened.gone = Subject::Gone::deleted;
                 return openOn(
                     opened, QStringLiteral("what «%1» opened from %2").arg(text, what), line,
                     [&] { m_hands.click(button); }, entry->opens, true);
             }
             // Told before the click for the same reason as in openOn, which this path does not go
             // through.
             m_announced = line;
             m_hands.click(button);
             return line;
         }},
        {QStringLiteral("open a routine's editor"), 3,
         [this, routineRows] { return windowFree() && !routineRows().isEmpty(); },
         [this, routineRows, routineSubject, whereRow](std::mt19937 &random) -> std::optional<QString> {
             RoutineRow *row = pick(routineRows(), random);
             const std::optional<QPoint> at = reachable(row, random);
             if (!at)
                 return std::nullopt;
             const Subject subject = routineSubject(row);
             return openOn(
                 subject, QStringLiteral("the routine's editor"),
                 QStringLiteral("click the row of routine «%1» (%2) %3").arg(subject.name, subject.id, whereRow(row)),
                 [&] { m_hands.click(window->windowHandle(), *at); }, is<RoutineSheet>);
         }},
        {QStringLiteral("scroll the routines page"), 2,
         [this] {
             const auto *page = window->findChild<RoutinesPage *>();
             return windowFree() && page && page->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             auto *page = window->findChild<RoutinesPage *>();
             const std::optional<QPoint> at = reachable(page->viewport(), random);
             if (!at)
                 return std::nullopt;
             // Both ends are included, so of the seven values four turn down, two turn up and zero
             // makes the step do nothing. The walk thus tends towards the end of the list.
             const int notches = std::uniform_int_distribution(-4, 2)(random);
             if (notches == 0)
                 return std::nullopt;
             m_hands.wheel(window->windowHandle(), *at, notches);
             // The scroll position is read after the wheel has turned, so the line tells where the
             // page stood right after the step.
             return QStringLiteral("turn the wheel %1 notches %2 on «Programadas», which scrolls to %3")
                 .arg(std::abs(notches))
                 .arg(notches < 0 ? QStringLiteral("down") : QStringLiteral("up"))
                 .arg(page->verticalScrollBar()->value());
         }},
        {QStringLiteral("scroll the sidebar"), 2,
         [this] {
             const auto *sidebar = window->findChild<Sidebar *>();
             return windowFree() && sidebar && sidebar->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // Its sections, the routines' and the archived cards', lie below the tree's rows.
             TreeView *tree = window->findChild<Sidebar *>()->tree();
             const std::optional<QPoint> at = reachable(tree->viewport(), random);
             const int notches = std::uniform_int_distribution(-5, 3)(random);
             if (!at || notches == 0)
                 return std::nullopt;
             m_hands.wheel(window->windowHandle(), *at, notches);
             return QStringLiteral("turn the wheel %1 notches %2 over the sidebar")
                 .arg(std::abs(notches))
                 .arg(notches < 0 ? QStringLiteral("down") : QStringLiteral("up"));
         }},
        {QStringLiteral("overview"), 1, [this] { return windowFree(); },
         [this](std::mt19937 &) -> std::optional<QString> {
             // Read before the keys are pressed, because the shortcut changes it and the line must
             // tell which way it went.
             const bool open = store->overview.peek();
             press(QKeySequence(Qt::CTRL | Qt::Key_0));
             return open ? QStringLiteral("leave the overview (Ctrl+0)") : QStringLiteral("open the overview (Ctrl+0)");
         }},
        {QStringLiteral("open a card's conversations"), 2, [this] { return windowFree() && !cardsInView().isEmpty(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // A card near enough to show its title, of an agent that has conversations.
             QList<CardWidget *> cards = cardsInView();
             cards.removeIf(
                 [](const CardWidget *card) { return card->isZoomedOut() || !isDeep(card->model().agent().kind); });
             if (cards.isEmpty())
                 return std::nullopt;
             CardWidget *card = pick(cards, random);
             QWidget *strip = header(card);
             if (!strip)
                 return std::nullopt;
             // To the right of the name, which opens the switcher at once.
             const QRectF title = card->model().titleFrame();
             const QRectF name = card->model().nameFrame();
             // The strip between name and title end, with 2 units kept free on both sides. With a
             // title from 10 to 210 and a name ending at 90, it starts at 92 and is 210 - 90 - 4 =
             // 116 wide, so it ends at 208. A name that fills the title leaves no room, and the
             // step is given up.
             const QRectF beside(name.right() + 2, title.top(), title.right() - name.right() - 4, title.height());
             if (beside.width() < 3)
                 return std::nullopt;
             // Position and size are both scaled by the zoom: at 0.5 the 116 units above become 58
             // pixels.
             const QRect area(strip->mapFrom(card, (beside.topLeft() * card->zoom()).toPoint()),
                              (beside.size() * card->zoom()).toSize());
             const std::optional<QPoint> at = reachable(strip, random, area);
             if (!at)
                 return std::nullopt;
             const Subject subject{QStringLiteral("agents"), card->id(), card->model().agent().name,
                                   Subject::Gone::deletedOrArchived};
             return openOn(
                 subject, QStringLiteral("the conversation switcher"),
                 QStringLiteral("click beside the name of %1").arg(named(card)),
                 [&] { m_hands.click(window->windowHandle(), *at); }, is<ConversationSwitcher>);
         }},
        {QStringLiteral("type in the palette"), 2,
         [this] {
             // The text is sent to whatever has the keyboard, so the palette being visible is not
             // enough: its field must have the focus.
             const auto *palette = window->findChild<CommandPalette *>();
             return !m_minimised && palette && palette->isVisible() && palette->field()->hasFocus();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<Agent> &agents = store->snapshot.peek().agents;
             if (agents.isEmpty())
                 return std::nullopt;
             // The start of a real agent's name, so that the palette has something to match:
             // «Revisor» is typed as «Rev», and a shorter name whole. Nothing is noted with
             // userGave, as this text edits no item.
             const QString typed = pick(agents, random).name.left(3);
             m_hands.type(typed);
             return QStringLiteral("type «%1» in the command palette").arg(typed);
         }},
    };
}

} // namespace corvane::test
