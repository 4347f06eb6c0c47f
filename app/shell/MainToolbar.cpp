/*
 * Builds the main window's toolbar once and then only changes the items in place. The constructor
 * makes the items and starts the tracker, and refresh() reads the Store, the stored layout and the
 * compact flag into one value and touches the items only when that value differs from the last.
 * Clicks go the other way: they call the Store, write the defaults or emit a signal, and leave the
 * bar's look to the next refresh. Icon colours follow a separate path, from a palette change to
 * tint().
 */
#include "shell/MainToolbar.h"

#include "awake/Awake.h"
#include "awake/AwakePopover.h"
#include "overview/AppearancePopover.h"
#include "platform/Defaults.h"
#include "shell/CorvaneCommands.h"
#include "shell/Support.h"
#include "store/BoardLayout.h"
#include "store/Store.h"
#include "ui/Icons.h"
#include "ui/Keys.h"
#include "ui/MenuCheckStyle.h"
#include "ui/MenuSections.h"
#include "ui/MenuToolButton.h"
#include "ui/PillButton.h"
#include "ui/PopupPlacement.h"
#include "ui/TitleBar.h"

#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <utility>

namespace corvane {

namespace {

// The symbol an item shows, kept on the item so that a new text colour can tint it again.
constexpr char symbolName[] = "corvaneSymbol";

// Draws the icon in the bar's own text colour at this moment. The icon does not follow later
// palette changes, which is why tint() draws it again.
QIcon symbol(const QWidget *bar, const QString &name)
{
    return Icons::icon(name, bar->palette().color(QPalette::WindowText));
}

// Works for actions and tool buttons alike, as both have properties and an icon. The name is
// stored as a property so that tint() can find it.
template <typename Item>
void setSymbol(const QWidget *bar, Item *item, const QString &name)
{
    // The same name keeps the present icon, so repeated refreshes draw nothing. This also means a
    // new colour cannot come through here: tint() sets the icon directly.
    if (item->property(symbolName).toString() == name)
        return;
    item->setProperty(symbolName, name);
    item->setIcon(symbol(bar, name));
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
} // namespace

// Works out the items from the Store alone, without touching a widget. With one visible agent, for
// example, the overview and the card sizes act but arranging does not, as it takes two.
ToolbarItems toolbarItems(const Store &store)
{
    // All three must hold: the phase is ready, the snapshot has at least one project, and the
    // board is the page shown.
    const bool boardTools = store.phase.get() == Phase::ready() && !store.snapshot.get().projects.isEmpty()
        && store.page.get() == Page::board;
    const bool collapsed = store.sidebar.get() == SidebarVisibility::detailOnly;
    const qsizetype visible = store.visibleAgents().size();
    // The last three say only whether an item is enabled. They can be true while boardTools is
    // false, and then the overview button and the layout menu are hidden anyway.
    return {
        .search = boardTools && collapsed,
        .boardTools = boardTools,
        .newAgent = boardTools && collapsed,
        .overview = visible > 0,
        .arrange = visible >= 2,
        .cardSizes = visible > 0,
    };
}

MainToolbar::MainToolbar(Store &store, QWidget *parent) : QToolBar(parent), m_store(store)
{
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bar is the window's title band: a double-click on a bare spot of it does what the
    // desktop says a title bar's double-click does.
    TitleBarZoom::markAsTitleBar(this);
    // The items must exist before tracking starts, because refresh() uses their pointers without
    // testing them.
    build();
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
    // The stored layout names the layout menu; it may be written anywhere.
    connect(&store.defaults(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("boardLayout"))
            refresh();
    });
}

// Called with the same value it does nothing. Otherwise refresh() goes through, since the compact
// flag is part of the value it compares.
void MainToolbar::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    refresh();
}

void MainToolbar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        tint();
    QToolBar::changeEvent(event);
}

// An empty text leaves a button with its icon alone, so titles that give way in a narrow window
// pass through here.
QString MainToolbar::label(const QString &title) const
{
    return m_compact ? QString() : title;
}

// The order of the calls is the order on the bar. Texts that depend on the Store or on the compact
// flag stay empty here and are filled in by refresh().
void MainToolbar::build()
{
    // Always there, so a collapsed sidebar comes back without finding its edge.
    m_sidebar = addAction(QString());
    m_sidebar->setObjectName(QStringLiteral("sidebarToggle"));
    setSymbol(this, m_sidebar, QStringLiteral("sidebar.left"));
    connect(m_sidebar, &QAction::triggered, this, [this] { m_store.toggleSidebar(); });
    // The action still gets a text in refresh(), but its button on the bar shows the icon only.
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(m_sidebar)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);

    auto *search = new QToolButton(this);
    search->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSymbol(this, search, QStringLiteral("magnifyingglass"));
    search->setText(tr("Buscar o dar una orden"));
    search->setToolTip(
        withShortcut(tr("Ir a un agente, crear uno o darle una orden"), QKeySequence(Qt::CTRL | Qt::Key_K)));
    search->setMinimumWidth(210);
    connect(search, &QToolButton::clicked, this, &MainToolbar::paletteWanted);
    // The returned action is kept because a toolbar's widget is shown and hidden through its
    // action, not through the widget itself.
    m_search = addWidget(search);
    m_searchEnd = addSeparator();

    m_terminal = addAction(tr("Nueva terminal"));
    setSymbol(this, m_terminal, QStringLiteral("apple.terminal"));
    m_terminal->setToolTip(withShortcut(tr("Nueva terminal"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)));
    connect(m_terminal, &QAction::triggered, this, [this] { m_store.setNewAgent(terminalRequest()); });

    m_layoutButton = new MenuToolButton(this);
    // The bar hands its style to the buttons it makes for actions, not to widgets added to it, so
    // this one copies it.
    m_layoutButton->setToolButtonStyle(toolButtonStyle());
    m_layoutButton->setToolTip(
        tr("Organizar el tablero: libre, por zonas, en columnas, por estado o con pestañas por proyecto"));
    m_layoutButton->setMenu(buildLayoutMenu());
    m_layout = addWidget(m_layoutButton);

    m_overview = addAction(QString());
    setSymbol(this, m_overview, QStringLiteral("square.grid.3x2"));
    // In compact mode the button has no text, and the tooltip is then what names it.
    m_overview->setToolTip(withShortcut(tr("Todos los agentes de un vistazo"), QKeySequence(Qt::CTRL | Qt::Key_0)));
    connect(m_overview, &QAction::triggered, this, [this] { m_store.toggleOverview(); });

    auto *appearance = new QToolButton(this);
    appearance->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setSymbol(this, appearance, QStringLiteral("circle.lefthalf.filled"));
    appearance->setText(tr("Apariencia"));
    appearance->setToolTip(tr("Apariencia"));
    connect(appearance, &QToolButton::clicked, this,
            [this, appearance] { showUnder(new AppearancePopover(m_store.defaults(), appearance), appearance); });
    m_appearance = addWidget(appearance);

    m_newAgentStart = addSeparator();
    auto *add = new PillButton(tr("Nuevo agente"), PillButton::Kind::primary, false, this);
    add->setSymbol(QStringLiteral("plus"));
    add->setToolTip(withShortcut(tr("Nuevo agente"), QKeySequence(Qt::CTRL | Qt::Key_N)));
    connect(add, &QPushButton::clicked, this, [this] { m_store.setNewAgent(NewAgentRequest{}); });
    m_newAgent = addWidget(add);
    // Icons were already drawn in the right colour above; this call is needed for the search
    // item's quieter text.
    tint();
}

// Makes the menu once and fills m_layoutRows, m_arrange and m_sizes, through which
// refreshLayoutMenu() later updates the rows in place.
QMenu *MainToolbar::buildLayoutMenu()
{
    // Rows with their symbols and what each does under its title: the current layout's check
    // mark goes at the row's end.
    auto *menu = new DescribedMenu(this);
    for (BoardLayout layout : BoardLayouts::all) {
        QAction *row = menu->addAction(BoardLayouts::name(layout));
        setSymbol(this, row, BoardLayouts::symbol(layout));
        DescribedMenu::describe(row, BoardLayouts::about(layout));
        row->setCheckable(true);
        connect(row, &QAction::triggered, this, [this, layout] { BoardLayouts::store(m_store.defaults(), layout); });
        // Appended in the order of BoardLayouts::all: refreshLayoutMenu() matches rows to layouts
        // by index.
        m_layoutRows.append(row);
    }
    menu->addSeparator();
    // The keys after a tab stand in the menu's shortcut column, as the menu bar shows them.
    const QKeySequence arrangeKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    m_arrange = menu->addAction(tr("Ordenar ahora") + u'\t' + keysText(arrangeKeys));
    setSymbol(this, m_arrange, QStringLiteral("square.grid.3x3.square"));
    connect(m_arrange, &QAction::triggered, this, [this] {
        // The canvas is looked up when the callback runs, not when the menu is built, and without
        // one nothing happens.
        m_store.onBoard([this] {
            if (CanvasHost *canvas = m_store.canvas())
                canvas->arrange();
        });
    });
    addMenuSection(menu, tr("Tamaño de las tarjetas"));
    // One symbol for each entry of CardSize::allPresets, in the same order, since the loop uses
    // one index for both. A new preset needs its symbol here.
    static const QString sizeSymbols[] = {QStringLiteral("rectangle.compress.vertical"), QStringLiteral("rectangle"),
                                          QStringLiteral("rectangle.expand.vertical")};
    for (size_t i = 0; i < boardkit::CardSize::allPresets.size(); ++i) {
        const auto preset = boardkit::CardSize::allPresets[i];
        QAction *size = menu->addAction(text(boardkit::CardSize::name(preset)));
        setSymbol(this, size, sizeSymbols[i]);
        DescribedMenu::describe(size, text(boardkit::CardSize::about(preset)));
        connect(size, &QAction::triggered, this, [this, preset] {
            m_store.onBoard([this, preset] {
                if (CanvasHost *canvas = m_store.canvas())
                    canvas->resizeAll(preset);
            });
        });
        m_sizes.append(size);
    }
    return menu;
}

// The first call always sets the items, as m_shown is still empty and an empty optional equals no
// value.
void MainToolbar::refresh()
{
    // Read at every snapshot: a bar that would show the same sets nothing, so it neither lays
    // itself out nor repaints.
    Shown shown{toolbarItems(m_store), sidebarCommandName(m_store), BoardLayouts::current(m_store.defaults()),
                m_compact, Awake::of(m_store) != nullptr};
    // The new value is stored before the comparison, so m_shown is up to date on both paths.
    // Anything else the bar comes to depend on must join Shown, or its changes stop here.
    if (std::exchange(m_shown, shown) == shown)
        return;
    const ToolbarItems &items = shown.items;
    m_sidebar->setText(shown.sidebarName);
    m_sidebar->setToolTip(withShortcut(shown.sidebarName, sidebarShortcut()));
    m_search->setVisible(items.search);
    m_searchEnd->setVisible(items.search);
    m_terminal->setVisible(items.boardTools);
    m_layout->setVisible(items.boardTools);
    m_overview->setVisible(items.boardTools);
    m_overview->setText(label(tr("Ver todo")));
    m_overview->setEnabled(items.overview);
    refreshLayoutMenu(items, shown.layout);
    addAwake();
    m_newAgentStart->setVisible(items.newAgent);
    m_newAgent->setVisible(items.newAgent);
}

// Brings the menu and its button in line with the current layout. The rows stay the same objects,
// so an open menu is not closed.
void MainToolbar::refreshLayoutMenu(const ToolbarItems &items, BoardLayout current)
{
    for (qsizetype i = 0; i < m_layoutRows.size(); ++i)
        m_layoutRows[i]->setChecked(BoardLayouts::all[size_t(i)] == current);
    DescribedMenu::describe(m_arrange,
                            current == BoardLayout::free ? tr("Las tarjetas en cuadrícula, sin huecos")
                                                         : tr("Volver a acomodar y ver todo"));
    m_arrange->setEnabled(items.arrange);
    for (QAction *size : std::as_const(m_sizes))
        size->setEnabled(items.cardSizes);
    // The button carries the current layout's symbol, and its title too unless the bar is compact.
    setSymbol(this, m_layoutButton, BoardLayouts::symbol(current));
    m_layoutButton->setText(label(tr("Organizar: %1").arg(BoardLayouts::name(current))));
}

// Runs at each refresh that gets past the comparison. Shown::awake is there so that keep-awake
// being set up counts as a change and leads here.
void MainToolbar::addAwake()
{
    // Keep-awake may be set up after the window; its chip then joins before "Apariencia".
    auto *awake = Awake::of(m_store);
    if (!awake)
        return;
    // Made once only; later calls just pass on the compact flag.
    if (!m_awake) {
        m_awakeButton = new AwakeBarButton(*awake, this);
        m_awakeButton->setObjectName(QStringLiteral("awakeButton"));
        m_awake = new QWidgetAction(this);
        m_awake->setDefaultWidget(m_awakeButton);
        insertAction(m_appearance, m_awake);
    }
    m_awakeButton->setCompact(m_compact);
}

// Goes by the name stored on each item, so items without one are left alone.
void MainToolbar::tint()
{
    // The symbols are tinted with the text colour of the look in force.
    const auto again = [this](auto *item) {
        const QString name = item->property(symbolName).toString();
        if (!name.isEmpty())
            item->setIcon(symbol(this, name));
    };
    // The search is recursive, to reach the rows of the layout menu, which belong to the menu and
    // not to the bar.
    for (QAction *action : findChildren<QAction *>())
        again(action);
    // Direct children are enough for the buttons that build() made. The buttons the bar makes for
    // its actions carry no name and are skipped.
    for (QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        again(button);
    // The search item reads as a field's hint.
    if (QWidget *search = widgetForAction(m_search)) {
        // Starts from the button's own palette and changes one colour. It has to be repeated at
        // each palette change, as the placeholder colour is copied.
        QPalette quiet = search->palette();
        quiet.setColor(QPalette::ButtonText, palette().color(QPalette::PlaceholderText));
        search->setPalette(quiet);
    }
}

} // namespace corvane
