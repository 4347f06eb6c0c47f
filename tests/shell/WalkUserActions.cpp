// The walk's user actions on the board, the sidebar, sheets and popovers, servers and the window.

#include "WindowWalk.h"

#include "board/BoardCanvas.h"
#include "board/ProjectTabs.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "card/DragStrip.h"
#include "sessions/SidebarSections.h"
#include "sheets/NewAgentSections.h"
#include "sheets/NewAgentSheet.h"
#include "shell/InboxPage.h"
#include "shell/MainToolbar.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "sidebar/TreeView.h"
#include "support/Wait.h"
#include "support/walk/StandInWindowManager.h"
#include "ui/Keys.h"
#include "ui/MenuToolButton.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace std::chrono_literals;

namespace corvane::test {

QList<Action> WindowWalk::userActions()
{
    // For a step that needs nothing of the window: the runner can lose its streams while the
    // window is minimised, a sheet is open or a drag is under way.
    const auto always = [] { return true; };
    // The functions behind this condition dereference what someCard() gives without a null check,
    // so an entry that calls it unguarded needs this condition or a test of its own, as the
    // popover entry has.
    const auto withCard = [this] { return windowFree() && !cardsInView().isEmpty(); };
    // Chooses `entry` in the menu of a card on view ("Más acciones"): the card, as the walk names
    // it and as the subject of what was chosen, taken before the choice; none when it could not.
    const auto chooseOnACard = [this](const QString &entry,
                                      std::mt19937 &random) -> std::optional<std::pair<QString, Subject>> {
        // Both entries that use this helper are held back by withCard, which is why the card is
        // not tested for null here.
        CardWidget *card = someCard(random);
        for (QAbstractButton *more : card->findChildren<QAbstractButton *>()) {
            if (more->toolTip() != u"Más acciones")
                continue;
            // The first button with the tooltip decides: if the pointer cannot reach it, the step
            // is given up rather than tried on another card.
            const std::optional<QPoint> at = reachable(more, random);
            if (!at)
                return std::nullopt;
            // Copied now because the choice may take the card away, as archiving can; afterwards
            // the pointer could no longer be asked for its id or name.
            std::pair<QString, Subject> chosen{named(card),
                                               {QStringLiteral("agents"), card->id(), card->model().agent().name}};
            m_hands.click(window->windowHandle(), *at);
            QMenu *menu = nullptr;
            // The menu comes up some time after the click. The cast leaves `menu` null for a popup
            // of any other class, so the wait goes on until a real menu shows or three seconds
            // pass.
            if (!waitUntil([&] { return (menu = qobject_cast<QMenu *>(popup())); }, 3s))
                return std::nullopt;
            // An entry that cannot be chosen leaves the menu open. It is closed here so that a
            // step reported as not done does not leave a popup behind to block the next ones.
            if (!m_hands.choose(menu, entry)) {
                menu->close();
                return std::nullopt;
            }
            return chosen;
        }
        // Reached when the card has no button with that tooltip.
        return std::nullopt;
    };
    // A click, or a double-click, on a header where the pointer reaches it.
    const auto pressHeader = [this](bool twice) {
        // `twice` is copied into the returned function, which runs long after this call and its
        // parameter are gone.
        return [this, twice](std::mt19937 &random) -> std::optional<QString> {
            CardWidget *card = someCard(random);
            const std::optional<QPoint> at = reachable(header(card), random);
            if (!at)
                return std::nullopt;
            if (twice)
                m_hands.doubleClick(window->windowHandle(), *at);
            else
                m_hands.click(window->windowHandle(), *at);
            return QStringLiteral("%1 the header of %2")
                .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"), named(card));
        };
    };
    // The list outlives this call, so the entries capture the helpers above by value; a reference
    // to chooseOnACard would dangle by the time a step runs.
    return {
        {QStringLiteral("click a card"), 3, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             // The header grows and shrinks with the card's zoom: at a zoom of 0.5 it takes half
             // of kHeaderHeight. Cutting that much off the top of the card's rectangle keeps the
             // click in the body, so this step does not turn into a header click.
             const int header = int(CardWidget::kHeaderHeight * card->zoom());
             const std::optional<QPoint> at = reachable(card, random, card->rect().adjusted(0, header, 0, 0));
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("click the body of %1 at %2,%3").arg(named(card)).arg(at->x()).arg(at->y());
         }},
        {QStringLiteral("click a header"), 3, withCard, pressHeader(false)},
        {QStringLiteral("double-click a header"), 2, withCard, pressHeader(true)},
        {QStringLiteral("drag a header"), 4, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             return drag(header(card), QStringLiteral("the header of ") + named(card), random);
         }},
        {QStringLiteral("drag a grip"), 4, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             // The grip, or its twin over the terminal (OverlaySplit).
             QList<ResizeGrip *> grips;
             // The search goes down through all descendants, so it finds a grip that sits deeper
             // than the card's direct children too. Hidden ones are left out, as the pointer could
             // not take them.
             for (ResizeGrip *grip : card->findChildren<ResizeGrip *>())
                 if (grip->isVisible())
                     grips << grip;
             if (grips.isEmpty())
                 return std::nullopt;
             // The distribution includes both of its ends, hence size - 1: three grips give an
             // index from 0 to 2. An empty list would make the upper end -1, which is not a valid
             // range, so it is turned away first.
             ResizeGrip *grip = grips[std::uniform_int_distribution<qsizetype>(0, grips.size() - 1)(random)];
             // A grip whose parent is not the card itself is the twin, and the report says so,
             // since the two reach the card by different widgets.
             const bool twin = grip->parentWidget() != card;
             return drag(grip,
                         QStringLiteral("the grip%1 of %2")
                             .arg(twin ? QStringLiteral(" (over the terminal)") : QString(), named(card)),
                         random);
         }},
        {QStringLiteral("zoom"), 2, [this] { return windowFree() && onBoard(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<std::pair<QKeySequence, QString>> keys{
                 {QKeySequence(Qt::CTRL | Qt::Key_Equal), QStringLiteral("zoom in")},
                 {QKeySequence(Qt::CTRL | Qt::Key_Minus), QStringLiteral("zoom out")},
                 {QKeySequence(Qt::CTRL | Qt::Key_1), QStringLiteral("actual size")},
                 {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0), QStringLiteral("fit the board")}};
             // The names are references into the local list, which lives until the report below
             // has been put together.
             const auto &[sequence, name] = keys[std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(random)];
             press(sequence);
             return QStringLiteral("%1 (%2)").arg(name, sequence.toString());
         }},
        {QStringLiteral("Escape"), 2, [this] { return !m_minimised; },
         [this](std::mt19937 &) -> std::optional<QString> {
             // The condition asks only that the window is not minimised, so the key may land on a
             // card, a sheet, a popup or in the middle of a drag.
             press(QKeySequence(Qt::Key_Escape));
             return QStringLiteral("press Escape");
         }},
        {QStringLiteral("Return"), 2, [this] { return !m_minimised; },
         [this](std::mt19937 &) -> std::optional<QString> {
             // As with Escape, whatever has the keyboard at that moment gets the key, including
             // the default button of an open sheet.
             m_hands.key(QKeySequence(Qt::Key_Return));
             return QStringLiteral("press Return");
         }},
        {QStringLiteral("open a sheet"), 2, [this] { return windowFree(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<std::pair<QKeySequence, QString>> keys{
                 {QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("new agent")},
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), QStringLiteral("new terminal")},
                 {QKeySequence(Qt::CTRL | Qt::Key_Slash), QStringLiteral("keyboard shortcuts")}};
             const auto &[sequence, name] = keys[std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(random)];
             press(sequence);
             // Gives the sheet up to three seconds to show, so the next step meets it open. The
             // outcome of the wait is not looked at: the report tells which keys were pressed, not
             // that a sheet came.
             waitUntil([this] { return modal() != nullptr; }, 3s);
             return QStringLiteral("open the %1 sheet (%2)").arg(name, sequence.toString());
         }},
        {QStringLiteral("close a sheet"), 6, [this] { return !m_minimised && !popup() && modal(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // Not null, because the condition asked for a modal just before.
             QWidget *sheet = modal();
             // Read before the sheet is dismissed, after which the widget may no longer exist.
             const QString kind = QString::fromLatin1(sheet->metaObject()->className());
             // By its button when it has one the user would take, else by Escape.
             for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
                 // text() returns a copy, so removing the mnemonic mark leaves the button alone:
                 // «&Cancelar» is compared as «Cancelar».
                 const QString label = button->text().remove(u'&');
                 // The coin is tossed last, and only for a button that would do. With one such
                 // button the sheet is closed by it half of the time and by Escape otherwise; with
                 // two, both tosses must fail, so Escape is left with one case in four.
                 if (button->isVisible() && button->isEnabled()
                     && (label == u"Cancelar" || label == u"Entendido" || label == u"Cerrar" || label == u"Listo")
                     && std::uniform_int_distribution(0, 1)(random) == 0) {
                     m_hands.click(button);
                     return QStringLiteral("click «%1» on the %2").arg(label, kind);
                 }
             }
             m_hands.key(QKeySequence(Qt::Key_Escape));
             return QStringLiteral("press Escape on the %1").arg(kind);
         }},
        {QStringLiteral("open a popover"), 2, [this] { return windowFree(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // A one in three choice between the palette, a card's menu and the toolbar. The
             // card's case falls through to the toolbar when there is no card, no such button or
             // no point to click, so with no cards on view the toolbar is tried two times in
             // three.
             switch (std::uniform_int_distribution(0, 2)(random)) {
             case 0:
                 press(QKeySequence(Qt::CTRL | Qt::Key_K));
                 return QStringLiteral("open the command palette (Ctrl+K)");
             case 1:
                 // Tested for null here, unlike in the card entries, because this entry's
                 // condition does not ask for a card on view.
                 if (CardWidget *card = someCard(random)) {
                     for (QAbstractButton *more : card->findChildren<QAbstractButton *>()) {
                         if (more->toolTip() != u"Más acciones")
                             continue;
                         if (const std::optional<QPoint> at = reachable(more, random)) {
                             // Describes the agent the menu belongs to, taken while the card is
                             // surely there, together with the ways in which that agent may be
                             // gone: deleted or archived.
                             const Subject agent{QStringLiteral("agents"), card->id(), card->model().agent().name,
                                                 Subject::Gone::deletedOrArchived};
                             // openOn() gets the click as a function, and beside it a test that
                             // tells a menu from any other popup that might show instead.
                             return openOn(
                                 agent, QStringLiteral("the card's menu"),
                                 QStringLiteral("open the menu of %1").arg(named(card)),
                                 [&] { m_hands.click(window->windowHandle(), *at); },
                                 [](const QWidget *shown) { return qobject_cast<const QMenu *>(shown) != nullptr; });
                         }
                     }
                 }
                 [[fallthrough]];
             default:
                 for (QToolButton *button : window->toolbar()->findChildren<QToolButton *>()) {
                     if (button->text() != u"Apariencia" || !button->isVisible())
                         continue;
                     m_hands.click(button);
                     return QStringLiteral("open «Apariencia» in the toolbar");
                 }
                 // No visible «Apariencia» button in the toolbar, so nothing was opened.
                 return std::nullopt;
             }
         }},
        {QStringLiteral("close a popover"), 5, [this] { return popup() != nullptr; },
         [this](std::mt19937 &random) -> std::optional<QString> {
             QWidget *open = popup();
             // Taken while the popup is open, since closing may destroy it.
             const QString kind = QString::fromLatin1(open->metaObject()->className());
             if (std::uniform_int_distribution(0, 1)(random) == 0) {
                 m_hands.key(QKeySequence(Qt::Key_Escape));
                 return QStringLiteral("press Escape on the %1").arg(kind);
             }
             // A click elsewhere, which a popup takes to close.
             const QPoint away = open->mapFromGlobal(window->mapToGlobal(QPoint(8, window->height() - 8)));
             m_hands.click(open->windowHandle(), away);
             return QStringLiteral("click beside the %1").arg(kind);
         }},
        {QStringLiteral("archive"), 1, withCard,
         [this, chooseOnACard](std::mt19937 &random) -> std::optional<QString> {
             const auto chosen = chooseOnACard(QStringLiteral("Archivar"), random);
             if (!chosen)
                 return std::nullopt;
             // Said only once the entry has been chosen, so a menu that did not open leaves no
             // claim that the agent was archived. «bring back» gives the same key with false.
             userGave(nullptr, chosen->second, QStringLiteral("archived"), true);
             return QStringLiteral("archive %1 from its menu").arg(chosen->first);
         }},
        {QStringLiteral("bring back"), 1,
         [this] {
             const auto *archived = window->findChild<ArchivedSection *>();
             return windowFree() && archived && archived->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             auto *archived = window->findChild<ArchivedSection *>();
             const QList<std::pair<QPushButton *, Subject>> rows = archivedRows();
             // With no rows to click, the step presses the top 24 pixels of the section to unfold
             // it, and ends there. Bringing an agent back is then left to a later step, which can
             // find the rows.
             if (rows.isEmpty()) {
                 const std::optional<QPoint> header = reachable(archived, random, QRect(0, 0, archived->width(), 24));
                 if (!header)
                     return std::nullopt;
                 m_hands.click(window->windowHandle(), *header);
                 return QStringLiteral("unfold «Archivados» in the sidebar");
             }
             // `agent` belongs to the local list and not to the button, so it can still be read
             // after the click, when the row may have gone from the sidebar.
             const auto &[row, agent] = rows[std::uniform_int_distribution<qsizetype>(0, rows.size() - 1)(random)];
             const std::optional<QPoint> at = reachable(row, random);
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             // Comes after the click for the same reason as in «archive»: a row out of the
             // pointer's reach must not count as brought back.
             userGave(nullptr, agent, QStringLiteral("archived"), false);
             return QStringLiteral("bring back «%1» (%2) from «Archivados»").arg(agent.name, agent.id);
         }},
        {QStringLiteral("open a page"), 2,
         [this] {
             const auto *sidebar = window->findChild<Sidebar *>();
             return windowFree() && sidebar && sidebar->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             TreeView *tree = window->findChild<Sidebar *>()->tree();
             QList<int> pages;
             // Gathers row indices rather than widgets, because the tree draws its rows itself.
             // Headings and other kinds of row are passed over, and so is the activity page.
             for (int row = 0; row < tree->rows().size(); ++row)
                 if (tree->rows()[row].kind == TreeRow::Kind::page
                     && !(tree->rows()[row].nav == NavRow::page(Page::activity)))
                     pages << row;
             if (pages.isEmpty())
                 return std::nullopt;
             const int row = pages[std::uniform_int_distribution<qsizetype>(0, pages.size() - 1)(random)];
             // A row is only a rectangle in the viewport, so the reachable point is looked for in
             // the viewport, narrowed to that rectangle.
             const std::optional<QPoint> at = reachable(tree->viewport(), random, tree->rowRect(row));
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("open «%1» in the sidebar").arg(tree->rowName(row));
         }},
        {QStringLiteral("inbox arrows"), 4,
         [this] { return !m_minimised && !modal() && !popup() && store->page.peek() == Page::inbox; },
         [this](std::mt19937 &random) -> std::optional<QString> {
             // Three draws in four go down, so the selection tends to travel through the list
             // instead of hovering about its start. The direction is drawn once and holds for all
             // one to four presses.
             const bool down = std::uniform_int_distribution(0, 3)(random) > 0;
             const int times = std::uniform_int_distribution(1, 4)(random);
             for (int time = 0; time < times; ++time)
                 m_hands.key(QKeySequence(down ? Qt::Key_Down : Qt::Key_Up));
             return QStringLiteral("press %1 %2 times")
                 .arg(down ? QStringLiteral("Down") : QStringLiteral("Up"))
                 .arg(times);
         }},
        {QStringLiteral("inbox answer"), 1,
         [this] { return !m_minimised && !modal() && !popup() && store->page.peek() == Page::inbox; },
         [this](std::mt19937 &) -> std::optional<QString> {
             m_hands.key(QKeySequence(Qt::CTRL | Qt::Key_Return));
             return QStringLiteral("press Ctrl+Return");
         }},
        {QStringLiteral("peek"), 2, withCard,
         [chooseOnACard](std::mt19937 &random) -> std::optional<QString> {
             const auto chosen = chooseOnACard(QStringLiteral("Vista rápida"), random);
             // Nothing is passed to userGave() here: peeking only shows the agent and changes none
             // of its state.
             return chosen ? std::optional(QStringLiteral("peek at %1 from its menu").arg(chosen->first))
                           : std::nullopt;
         }},
        // A page switched under whatever shows: the palette, the peek, the overview.
        {QStringLiteral("switch the page by keys"), 2, [this] { return !m_minimised && !modal() && !popup(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<std::pair<QKeySequence, QString>> keys{
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), QStringLiteral("the inbox")},
                 {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), QStringLiteral("the next one waiting")}};
             const auto &[sequence, name] = keys[std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(random)];
             press(sequence);
             return QStringLiteral("go to %1 (%2)").arg(name, sequence.toString());
         }},
        {QStringLiteral("organise"), 1, [this] { return windowFree() && onBoard(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             auto *organise = window->toolbar()->findChild<MenuToolButton *>();
             if (!organise || !organise->isVisible())
                 return std::nullopt;
             // The tabs layout and back: its strip comes and goes under the keyboard.
             const QStringList layouts{QStringLiteral("Libre"), QStringLiteral("Pestañas por proyecto")};
             // May well be the layout already in use; choosing it again counts as a step like any
             // other.
             const QString layout = layouts[std::uniform_int_distribution<qsizetype>(0, layouts.size() - 1)(random)];
             bool chosen = false;
             // The toolbar's menu runs its own loop from the press: it is chosen from in there,
             // once it shows.
             QMenu *menu = organise->menu();
             // The handler has to be in place before the click, because the click does not return
             // until the menu has closed. It also writes to locals of this function by reference,
             // which works because they are still alive while the click is waiting.
             QObject::connect(
                 menu, &QMenu::aboutToShow, menu,
                 [&, menu] {
                     // aboutToShow comes before the menu is on the screen, when there is nothing
                     // to click yet. The zero timer puts the choice off until the menu's own loop
                     // is running.
                     QTimer::singleShot(0, menu, [&, menu] {
                         for (QAction *action : menu->actions())
                             if (action->isVisible() && action->isEnabled() && action->text() == layout) {
                                 QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                                                   menu->actionGeometry(action).center());
                                 // Set from inside the menu's loop and read once the click below
                                 // has returned. The function then returns without close(), as
                                 // choosing an entry closes the menu by itself.
                                 chosen = true;
                                 return;
                             }
                         // Without this, a menu lacking an enabled entry of that name would stay
                         // open and its loop would keep the click from returning.
                         menu->close();
                     });
                 },
                 Qt::SingleShotConnection);
             m_hands.click(organise);
             return chosen ? std::optional(QStringLiteral("organise the board «%1»").arg(layout)) : std::nullopt;
         }},
        {QStringLiteral("click a project tab"), 2,
         [this] {
             return windowFree() && onBoard()
                 && std::ranges::any_of(window->findChildren<ProjectTab *>(),
                                        [](const ProjectTab *tab) { return tab->isVisible(); });
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             QList<ProjectTab *> tabs;
             for (ProjectTab *tab : window->findChildren<ProjectTab *>())
                 if (tab->isVisible())
                     tabs << tab;
             // The condition saw at least one visible tab, so the list is not empty and the range
             // is valid.
             ProjectTab *tab = tabs[std::uniform_int_distribution<qsizetype>(0, tabs.size() - 1)(random)];
             const std::optional<QPoint> at = reachable(tab, random);
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("click the project tab «%1»").arg(tab->accessibleName());
         }},
        // A sheet that grows: the new-agent sheet's options.
        {QStringLiteral("grow the sheet"), 2,
         [this] {
             // The cast gives null both when no sheet is open and when it is a different one, so
             // the condition is false in either case.
             const auto *sheet = qobject_cast<const NewAgentSheet *>(modal());
             return !m_minimised && !popup() && sheet && sheet->options()->disclosure()->isVisible();
         },
         [this](std::mt19937 &) -> std::optional<QString> {
             auto *sheet = qobject_cast<NewAgentSheet *>(modal());
             // Read before the click, which reverses it: a box that is visible now means the step
             // closes the options.
             const bool open = sheet->options()->box()->isVisible();
             m_hands.click(sheet->options()->disclosure());
             return QStringLiteral("%1 «Opciones» in the new-agent sheet")
                 .arg(open ? QStringLiteral("close") : QStringLiteral("open"));
         }},
        // The window moved or resized, a sheet over it or not, as a window manager does: at the
        // screen's foot too, where a sheet that hangs below its window leaves the screen.
        {QStringLiteral("move or resize the window"), 1, [this] { return !m_minimised && !m_hands.holding(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<QSize> sizes{QSize(1400, 900), QSize(1280, 720), QSize(1100, 640)};
             const QSize size = sizes[std::uniform_int_distribution<qsizetype>(0, sizes.size() - 1)(random)];
             const QRect area = window->screen()->availableGeometry();
             // QRect::right() is left + width - 1, hence the + 1. On a free area of 1920×1080 at
             // the origin, a 1400×900 window may go from x = 0 to 1919 + 1 - 1400 = 520 and from y
             // = 0 to 180, flush with the edges at the last values. The area must be at least as
             // large as the chosen size, or the upper bound falls below the lower.
             const QPoint at(std::uniform_int_distribution(area.left(), area.right() + 1 - size.width())(random),
                             std::uniform_int_distribution(area.top(), area.bottom() + 1 - size.height())(random));
             window->resize(size);
             window->move(at);
             waitUntil([&] { return window->size() == size; }, 3s);
             return QStringLiteral("the window goes to %1,%2 at %3×%4")
                 .arg(at.x())
                 .arg(at.y())
                 .arg(size.width())
                 .arg(size.height());
         }},
        {QStringLiteral("switch servers"), 2, [this] { return windowFree(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QStringList names{localName, remoteName, keylessName};
             // The draw may name the server already in use. What chooseServer() returns is passed
             // on as it is, so it decides whether the step counts as done.
             return chooseServer(names[std::uniform_int_distribution<qsizetype>(0, names.size() - 1)(random)]);
         }},
        {QStringLiteral("minimise"), 1, [this] { return !m_minimised && !m_hands.holding(); },
         [this](std::mt19937 &) -> std::optional<QString> {
             StandInWindowManager::minimise(window);
             // The walk's own record of the state, which holds the window's other steps back until
             // «restore» clears it. It is set without waiting for the window to be hidden.
             m_minimised = true;
             waitUntil([this] { return !window->windowHandle()->isExposed(); }, 3s);
             return QStringLiteral("minimise the window");
         }},
        {QStringLiteral("restore"), 3, [this] { return m_minimised; },
         [this](std::mt19937 &) -> std::optional<QString> {
             StandInWindowManager::restore(window);
             m_minimised = false;
             // Focus is asked for after the window has had time to show again, and the step then
             // waits for it to become active, so that keys pressed in the next step reach it.
             waitUntil([this] { return window->windowHandle()->isExposed(); }, 5s);
             StandInWindowManager::focus(window);
             waitUntil([this] { return window->isActiveWindow(); }, 3s);
             return QStringLiteral("restore the window");
         }},
        {QStringLiteral("drop the streams"), 1, always,
         [this](std::mt19937 &random) -> std::optional<QString> {
             // Mostly the runner in use; now and then the other, which the user may switch to.
             const bool other = std::uniform_int_distribution(0, 3)(random) == 0;
             // Comparing with != flips the choice when `other` is set. With the remote in use,
             // other = false gives the remote and other = true the local one; with any other
             // server in use it is the reverse.
             const bool remote = (store->serverID.peek() == m_remoteID) != other;
             // Nothing to drop when the server in use has no runner. The other one can still be
             // dropped, so this is asked only when `other` is false.
             if (!other && !currentRunner())
                 return std::nullopt;
             const RunnerControl runner(remote ? m_remote->endpoint() : *m_localEndpoint);
             const QList<std::chrono::milliseconds> downs{0ms, 300ms, 1500ms, 4000ms};
             const auto down = downs[std::uniform_int_distribution<qsizetype>(0, downs.size() - 1)(random)];
             runner.dropStreams(down);
             const QString name = remote ? remoteName : localName;
             // Notes until when this server is expected to be down, under the name it is shown by.
             // The time counts from just after the drop; with 0 ms the deadline has already
             // passed, which stands for a break with no downtime.
             m_down.insert(name, QDeadlineTimer(down));
             return QStringLiteral("the runner of «%1» drops its streams for %2 ms").arg(name).arg(down.count());
         }},
    };
}

} // namespace corvane::test
