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
#include "ui/PillButton.h"

#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace corvane {

namespace {

QIcon symbol(const QWidget *bar, const QString &name)
{
    return Icons::icon(name, bar->palette().color(QPalette::WindowText));
}

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
} // namespace

ToolbarItems toolbarItems(const Store &store)
{
    const bool boardTools = store.phase.get() == Phase::ready() && !store.snapshot.get().projects.isEmpty()
        && store.page.get() == Page::board;
    const bool collapsed = store.sidebar.get() == SidebarVisibility::detailOnly;
    const qsizetype visible = store.visibleAgents().size();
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
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
    // The stored layout names the layout menu; it may be written anywhere.
    connect(&store.defaults(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("boardLayout") || key == QLatin1String("appearance"))
            QMetaObject::invokeMethod(this, &MainToolbar::rebuild, Qt::QueuedConnection);
    });
}

void MainToolbar::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

void MainToolbar::changeEvent(QEvent *event)
{
    // The symbols are tinted with the text colour of the look in force.
    if (event->type() == QEvent::PaletteChange)
        QMetaObject::invokeMethod(this, &MainToolbar::rebuild, Qt::QueuedConnection);
    QToolBar::changeEvent(event);
}

QString MainToolbar::label(const QString &title) const
{
    return m_compact ? QString() : title;
}

void MainToolbar::rebuild()
{
    // Everything of the previous build goes; deleteLater, since a menu of it may be running.
    for (QAction *action : actions()) {
        if (action != m_awake)
            m_built.append(action);
    }
    clear();
    for (QObject *item : std::as_const(m_built))
        if (item)
            item->deleteLater();
    m_built.clear();
    const ToolbarItems items = toolbarItems(m_store);
    // Always there, so a collapsed sidebar comes back without finding its edge.
    QAction *sidebar = addAction(symbol(this, QStringLiteral("sidebar.left")), sidebarCommandName(m_store));
    sidebar->setObjectName(QStringLiteral("sidebarToggle"));
    sidebar->setToolTip(withShortcut(sidebarCommandName(m_store), sidebarShortcut()));
    connect(sidebar, &QAction::triggered, this, [this] { m_store.toggleSidebar(); });
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(sidebar)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (items.search) {
        auto *search = new QToolButton(this);
        m_built.append(search);
        search->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        search->setIcon(symbol(this, QStringLiteral("magnifyingglass")));
        search->setText(tr("Buscar o dar una orden"));
        search->setToolTip(
            withShortcut(tr("Ir a un agente, crear uno o darle una orden"), QKeySequence(Qt::CTRL | Qt::Key_K)));
        search->setMinimumWidth(210);
        QPalette quiet = search->palette();
        quiet.setColor(QPalette::ButtonText, quiet.color(QPalette::PlaceholderText));
        search->setPalette(quiet);
        connect(search, &QToolButton::clicked, this, &MainToolbar::paletteWanted);
        addWidget(search);
        addSeparator();
    }
    if (items.boardTools) {
        QAction *terminal = addAction(symbol(this, QStringLiteral("apple.terminal")), tr("Nueva terminal"));
        terminal->setToolTip(withShortcut(tr("Nueva terminal"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)));
        connect(terminal, &QAction::triggered, this, [this] { m_store.setNewAgent(terminalRequest()); });
        addLayoutMenu(items);
        QAction *overview = addAction(symbol(this, QStringLiteral("square.grid.3x2")), label(tr("Ver todo")));
        overview->setToolTip(withShortcut(tr("Todos los agentes de un vistazo"), QKeySequence(Qt::CTRL | Qt::Key_0)));
        overview->setEnabled(items.overview);
        connect(overview, &QAction::triggered, this, [this] { m_store.toggleOverview(); });
    }
    addAppearance();
    addAwake();
    if (items.newAgent) {
        addSeparator();
        auto *add = new PillButton(tr("Nuevo agente"), PillButton::Kind::primary, false, this);
        m_built.append(add);
        add->setToolTip(withShortcut(tr("Nuevo agente"), QKeySequence(Qt::CTRL | Qt::Key_N)));
        connect(add, &QPushButton::clicked, this, [this] { m_store.setNewAgent(NewAgentRequest{}); });
        addWidget(add);
    }
}

void MainToolbar::addLayoutMenu(const ToolbarItems &items)
{
    const BoardLayout current = BoardLayouts::current(m_store.defaults());
    auto *menu = new QMenu(this);
    m_built.append(menu);
    menu->setToolTipsVisible(true);
    // Rows with their symbols: the current layout's check mark goes at the row's end.
    MenuCheckStyle::install(menu);
    for (BoardLayout layout : BoardLayouts::all) {
        QAction *row = menu->addAction(symbol(this, BoardLayouts::symbol(layout)), BoardLayouts::name(layout));
        row->setToolTip(BoardLayouts::about(layout));
        row->setCheckable(true);
        row->setChecked(layout == current);
        connect(row, &QAction::triggered, this, [this, layout] { BoardLayouts::store(m_store.defaults(), layout); });
    }
    menu->addSeparator();
    // The keys after a tab stand in the menu's shortcut column, as the menu bar shows them.
    const QKeySequence arrangeKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    QAction *arrange = menu->addAction(symbol(this, QStringLiteral("square.grid.3x3.square")),
                                       tr("Ordenar ahora") + u'\t' + keysText(arrangeKeys));
    arrange->setToolTip(current == BoardLayout::free ? tr("Las tarjetas en cuadrícula, sin huecos")
                                                     : tr("Volver a acomodar y ver todo"));
    arrange->setEnabled(items.arrange);
    connect(arrange, &QAction::triggered, this, [this] {
        m_store.onBoard([this] {
            if (CanvasHost *canvas = m_store.canvas())
                canvas->arrange();
        });
    });
    menu->addSection(tr("Tamaño de las tarjetas"));
    static const QString sizeSymbols[] = {QStringLiteral("rectangle.compress.vertical"), QStringLiteral("rectangle"),
                                          QStringLiteral("rectangle.expand.vertical")};
    for (size_t i = 0; i < boardkit::CardSize::allPresets.size(); ++i) {
        const auto preset = boardkit::CardSize::allPresets[i];
        QAction *size = menu->addAction(symbol(this, sizeSymbols[i]), text(boardkit::CardSize::name(preset)));
        size->setToolTip(text(boardkit::CardSize::about(preset)));
        size->setEnabled(items.cardSizes);
        connect(size, &QAction::triggered, this, [this, preset] {
            m_store.onBoard([this, preset] {
                if (CanvasHost *canvas = m_store.canvas())
                    canvas->resizeAll(preset);
            });
        });
    }

    auto *button = new QToolButton(this);
    m_built.append(button);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(toolButtonStyle());
    button->setIcon(symbol(this, BoardLayouts::symbol(current)));
    button->setText(label(tr("Organizar: %1").arg(BoardLayouts::name(current))));
    button->setToolTip(
        tr("Organizar el tablero: libre, por zonas, en columnas, por estado o con pestañas por proyecto"));
    button->setMenu(menu);
    addWidget(button);
}

void MainToolbar::addAwake()
{
    auto *awake = Awake::of(m_store);
    if (!awake)
        return;
    if (!m_awake) {
        m_awakeButton = new AwakeBarButton(*awake, this);
        m_awakeButton->setObjectName(QStringLiteral("awakeButton"));
        m_awake = new QWidgetAction(this);
        m_awake->setDefaultWidget(m_awakeButton);
    }
    m_awakeButton->setCompact(m_compact);
    addAction(m_awake);
}

void MainToolbar::addAppearance()
{
    auto *button = new QToolButton(this);
    m_built.append(button);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(symbol(this, QStringLiteral("circle.lefthalf.filled")));
    button->setText(tr("Apariencia"));
    button->setToolTip(tr("Apariencia"));
    connect(button, &QToolButton::clicked, this, [this, button] {
        auto *popover = new AppearancePopover(m_store.defaults(), button);
        popover->adjustSize();
        const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
        popover->move(below.x() - popover->width() / 2, below.y() + 4);
        popover->show();
    });
    addWidget(button);
}

} // namespace corvane
