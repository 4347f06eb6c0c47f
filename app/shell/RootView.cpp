#include "shell/RootView.h"

#include "sidebar/Sidebar.h"

#include "card/StatusSummary.h"
#include "overview/BoardOverlays.h"
#include "sessions/ConversationSwitcher.h"
#include "settings/PermissionState.h"
#include "settings/SystemAccess.h"
#include "shell/BoardPills.h"
#include "shell/CorvaneCommands.h"
#include "shell/EmptyState.h"
#include "shell/FirstRunOffers.h"
#include "shell/InboxCard.h"
#include "shell/LaunchServices.h"
#include "shell/MainToolbar.h"
#include "shell/ShellLog.h"
#include "shell/WindowTitle.h"
#include "store/CanvasHost.h"
#include "store/Store.h"
#include "ui/BoardBackground.h"
#include "ui/FrameAfterTurn.h"
#include "ui/GlassSurface.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/SheetQueue.h"
#include "ui/Theme.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QSplitter>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// The least size of the window, whatever it shows.
constexpr QSize leastSize(860, 560);

// The detail column's ground: the frame colour around the board and the pages.
class DetailFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::frame.resolve(this)); }
};

// Lies over the detail column while a sheet is up, fading the page behind the sheet: the
// page's texts and buttons that show past the sheet's edges would otherwise read as its own.
class SheetScrim : public QWidget {
public:
    explicit SheetScrim(QWidget *page) : QWidget(page)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(page->rect());
        page->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QColor veil = Theme::frame.resolve(this);
        veil.setAlphaF(0.8);
        QPainter(this).fillRect(rect(), veil);
    }
};

// Rounds the corners of whatever shows in the detail column, board or page, and outlines
// it. Widgets cannot clip their children to a smooth curve, so this lies on top, paints
// the frame colour outside the rounded edge and lets the pointer through. It covers only
// the corners and the edges, so content repainting elsewhere (a live terminal) never
// repaints it.
class FrameCorners : public QWidget {
public:
    explicit FrameCorners(QWidget *content) : QWidget(content->parentWidget()), m_content(content)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        content->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
            follow();
        return false;
    }

    void paintEvent(QPaintEvent *event) override
    {
        // The board under it repaints at every frame of a camera move, and so does this: the
        // frame of the whole column is copied from a small nine-patch picture rather than
        // rasterised, rectangle by rectangle of what is repainted.
        const QColor frame = Theme::frame.resolve(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.08);
        const qreal ratio = devicePixelRatioF();
        if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio || m_frame != frame || m_line != line) {
            m_picture = framePicture(frame, line, ratio);
            m_frame = frame;
            m_line = line;
        }
        QPainter painter(this);
        Painting::ninePatchBorder(painter, rect(), m_picture, Radius::card, event->region());
    }

private:
    // The frame drawn around a square of the corners' size and one pixel between them.
    static QPixmap framePicture(const QColor &frame, const QColor &line, qreal ratio)
    {
        const int side = 2 * Radius::card + 1;
        QPixmap picture(QSize(side, side) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, side, side);
        QPainterPath outside;
        outside.addRect(square);
        outside = outside.subtracted(Painting::rounded(square, Radius::card));
        painter.fillPath(outside, frame);
        Painting::strokeInside(painter, square, Radius::card, line, 1);
        return picture;
    }

    void follow()
    {
        setGeometry(m_content->geometry());
        const int w = width(), h = height(), r = Radius::card;
        QRegion covered;
        for (const QRect &corner :
             {QRect(0, 0, r, r), QRect(w - r, 0, r, r), QRect(0, h - r, r, r), QRect(w - r, h - r, r, r)})
            covered += corner;
        for (const QRect &edge : {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
            covered += edge;
        setMask(covered);
        raise();
    }

    QWidget *m_content;
    QPixmap m_picture;
    QColor m_frame;
    QColor m_line;
};

// "Se perdió la conexión. Reintentando…", with what the runner answers when it refuses the
// channel, on a glass capsule, 12 pt below the board's top.
class ConnectionLostBanner : public QWidget {
    // Around the capsule: its distance from the board's top, and room for its shadow.
    static constexpr QMargins shadowRoom{Space::xs, Space::lg, Space::xs, Space::xs + Space::nudge};

public:
    ConnectionLostBanner(const Store &store, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("connectionLost"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(shadowRoom + QMargins(Space::lgPlus, Space::md, Space::lgPlus, Space::md));
        row->setSpacing(Space::sm);
        m_symbol = new QLabel(this);
        row->addWidget(m_symbol);
        m_text = new QLabel(EmptyState::lostText(Phase::reconnecting()), this);
        m_text->setTextFormat(Qt::PlainText);
        QFont font = m_text->font();
        font.setPixelSize(TextSize::small);
        font.setWeight(QFont::Medium);
        m_text->setFont(font);
        row->addWidget(m_text);
        tint();
        m_tracker.setUpdate([this, &store] { m_text->setText(EmptyState::lostText(store.phase.get())); });
        m_tracker.track();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            tint();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).marginsRemoved(shadowRoom.toMarginsF() + QMarginsF(0.5, 0.5, 0.5, 0.5));
        QPainterPath shape;
        shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        GlassSurface::paint(painter, shape, isDark(this));
    }

private:
    void tint()
    {
        m_symbol->setPixmap(Icons::pixmap(QStringLiteral("wifi.slash"), 12, palette().color(QPalette::WindowText),
                                          devicePixelRatioF()));
    }

    QLabel *m_symbol = nullptr;
    QLabel *m_text = nullptr;
    UpdateTracker m_tracker;
};

// Around a pill on the board's `side` at the bottom: 16 pt to the board's edges, less the
// pill's own room for its shadow.
QMargins pillInset(Qt::Alignment side)
{
    const QMargins shadow = GlassSurface::shadowRoom;
    return {side & Qt::AlignLeft ? Space::xl - shadow.left() : 0, 0,
            side & Qt::AlignRight ? Space::xl - shadow.right() : 0, Space::xl - shadow.bottom()};
}

} // namespace

BoardLayers boardLayers(const Store &store)
{
    const bool ready = store.phase.get() == Phase::ready();
    const bool agents = !store.snapshot.get().agents.isEmpty();
    const bool lost = store.phase.get().kind() == Phase::Kind::reconnecting && agents;
    return {
        .connectionLost = lost,
        .emptyBoard = !lost && (store.visibleAgents().isEmpty() || !ready),
        .pills = ready && agents,
    };
}

bool opensPalette(const Store &store)
{
    return store.phase.get() == Phase::ready() && !store.snapshot.get().projects.isEmpty();
}

QStringList droppedFolders(const QList<QUrl> &urls, bool localRunner)
{
    QStringList folders;
    if (!localRunner)
        return folders;
    for (const QUrl &url : urls)
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            folders.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
    return folders;
}

RootView::RootView(Store &store, CorvaneApp &app, const ShellViews &views, QWidget *parent)
    : QMainWindow(parent), m_store(store), m_views(views)
{
    setObjectName(QStringLiteral("main"));
    setMinimumSize(leastSize);
    resize(1360, 860);
    new FrameAfterTurn(this);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(true);
    m_sidebar = views.sidebar(store, m_split);
    // At least 230, and no narrower than its own rows and notices need with this desktop's font.
    m_sidebar->setMinimumWidth(std::max(230, m_sidebar->minimumSizeHint().width()));
    m_sidebar->setMaximumWidth(340);
    m_split->addWidget(m_sidebar);

    m_detail = new DetailFrame(m_split);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(Space::md, 0, Space::md, Space::md);
    m_stack = new QStackedWidget(m_detail);
    m_stack->addWidget(buildBoard());
    detailLayout->addWidget(m_stack);
    new FrameCorners(m_stack);
    m_split->addWidget(m_detail);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({Sidebar::defaultWidth, width() - Sidebar::defaultWidth});
    setCentralWidget(m_split);
    // A card asks for its conversation switcher through the store; it opens over this window.
    new SwitcherHost(store, this);
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        m_store.setSidebar(m_split->sizes().value(0) == 0 ? SidebarVisibility::detailOnly : SidebarVisibility::all);
    });

    m_toolbar = new MainToolbar(store, this);
    addToolBar(m_toolbar);
    connect(m_toolbar, &MainToolbar::paletteWanted, this, &RootView::paletteWanted);
    m_undo = new QUndoStack(this);
    fillMenuBar(menuBar(), store, app, *m_undo);

    // The overview and the peek are layers of the board, under the detail column's frame; the
    // command palette lies over the whole content.
    OverlayParts parts{.inboxCard = [](Store &s, const Agent &agent, QWidget *parent) -> QWidget * {
                           return new InboxCard(s, agent, true, parent);
                       },
                       .cause = &StatusSummary::cause,
                       .agentMenu = [](Store &s, const QString &id, QWidget *parent) -> QMenu * {
                           CardCommands *card = s.canvas() ? s.canvas()->card(id) : nullptr;
                           return card ? card->menu(parent) : nullptr;
                       }};
    auto *overlays = new BoardOverlays(store, std::move(parts), this, m_split, m_board);
    connect(this, &RootView::paletteWanted, overlays, &BoardOverlays::showPalette);

    // Folders dropped anywhere on the detail column become projects.
    m_detail->setAcceptDrops(true);
    m_detail->installEventFilter(this);

    m_offers = new FirstRunOffers(store, store.defaults(), this);
    m_notificationAccess = desktopNotificationAccess();
    m_sheetQueue = std::make_unique<SheetQueue>(store);
    m_sheetQueue->setSource(m_offers->accessIntroSource());
    connect(m_offers, &FirstRunOffers::accessIntroChanged, this, [this] {
        m_offers->offerWelcome();
        presentSheet();
    });
    connect(m_offers, &FirstRunOffers::layoutGuideWanted, this, [this] {
        m_sheetQueue->raise(LayoutGuideRequest{});
        presentSheet();
    });
    m_offers->startUp(permissionSheetHelps(SystemAccess::shared().facts(), desktopSettingsProgram().has_value()),
                      *m_notificationAccess);

    m_seenOrderFocus = store.orderFocus.peek();
    m_layers.setUpdate([this] { refresh(); });
    m_layers.track();
    m_sheets.setUpdate([this] { presentSheet(); });
    m_sheets.track();
    m_problems.setUpdate([this] { showProblem(); });
    m_problems.track();
    m_firstRun.setUpdate([this] { followFirstRun(); });
    m_firstRun.track();
}

RootView::~RootView() = default;

QWidget *RootView::buildBoard()
{
    m_board = new QWidget(m_stack);
    auto *layers = new QGridLayout(m_board);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(new BoardBackground(m_board), 0, 0);
    layers->addWidget(m_views.canvas(m_store, m_board), 0, 0);
    m_emptyBoard = m_views.emptyBoard(m_store, m_board);
    layers->addWidget(m_emptyBoard, 0, 0, Qt::AlignCenter);
    m_banner = new ConnectionLostBanner(m_store, m_board);
    layers->addWidget(m_banner, 0, 0, Qt::AlignTop | Qt::AlignHCenter);

    // The pills along the bottom, 16 pt in: focus on the left, zoom on the right. Each
    // sits in a box just its size, so the board around them keeps its pointer; the pill's
    // room for its shadow is part of those 16 pt.
    const auto pillBox = [this, layers](QWidget *pill, Qt::Alignment side) {
        auto *box = new QWidget(m_board);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(pillInset(side));
        pill->setParent(box);
        layout->addWidget(pill);
        layers->addWidget(box, 0, 0, side | Qt::AlignBottom);
        return box;
    };
    m_focusPill = pillBox(new FocusPill(m_store), Qt::AlignLeft);
    m_zoomPill = pillBox(new ZoomPill(m_store), Qt::AlignRight);
    // Centred over the pill row; made here with the others, so that the layers made later over
    // the board (the overview, the peek) stay above it.
    m_waitingBox = new QWidget(m_board);
    auto *waiting = new QVBoxLayout(m_waitingBox);
    waiting->setContentsMargins(pillInset(Qt::AlignHCenter));
    layers->addWidget(m_waitingBox, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    m_waitingBox->hide();
    // It keeps clear of the side pills as they and the board change their sizes.
    for (QWidget *watched : {m_board, m_focusPill, m_zoomPill})
        watched->installEventFilter(this);
    return m_board;
}

void RootView::fitWaitingPill()
{
    const auto *pill = qobject_cast<const WaitingPill *>(m_waitingPill.data());
    if (!pill)
        return;
    const auto laidOut = [this](const QWidget *box) { return box->isVisibleTo(m_board) ? box->sizeHint().width() : 0; };
    const WaitingPillRoom room = waitingPillRoom(m_board->width(), std::max(laidOut(m_focusPill), laidOut(m_zoomPill)),
                                                 pill->leastWidth());
    QMargins margins = pillInset(Qt::AlignHCenter);
    // A row higher: clear of the side pills' capsules by a small gap. A card in focus then ends
    // above it, its quick keys in sight.
    const int lifted = room.lifted ? ControlHeight::large + Space::md : 0;
    margins.setBottom(margins.bottom() + lifted);
    m_waitingBox->layout()->setContentsMargins(margins);
    m_waitingBox->setMaximumWidth(room.width);
    if (CanvasHost *canvas = m_store.canvas())
        canvas->setFootOverlap(lifted);
}

void RootView::refresh()
{
    const BoardLayers layers = boardLayers(m_store);
    m_banner->setVisible(layers.connectionLost);
    m_emptyBoard->setVisible(layers.emptyBoard);
    m_zoomPill->setVisible(layers.pills);
    m_focusPill->setVisible(layers.pills && m_store.focusedAgentID.get().has_value());
    const Agent *waiting = nullptr;
    if (const auto &notice = m_store.waitingNotice.get(); notice && m_store.page.get() == Page::board)
        for (const Agent &agent : m_store.snapshot.get().agents)
            if (agent.id == *notice)
                waiting = &agent;
    placeWaitingPill(layers.pills ? waiting : nullptr);
    showPage(m_store.page.get());

    const QString subtitle = windowSubtitle(m_store);
    const QString title = corvane::windowTitle(m_store);
    // Title bars here have no subtitle line: it follows the title.
    setWindowTitle(subtitle.isEmpty() ? title : title + QStringLiteral(" — ") + subtitle);

    followSidebar();
    fitMinimumToPage();

    const int orderFocus = m_store.orderFocus.get();
    if (orderFocus != m_seenOrderFocus) {
        m_seenOrderFocus = orderFocus;
        if (opensPalette(m_store))
            emit paletteWanted();
    }
}

void RootView::showPage(Page page)
{
    showPageView(page);
    // The activity page lives only while it is shown: coming back makes a new one, which loads
    // the runner's page afresh.
    if (page != Page::activity) {
        if (QWidget *left = m_pages.take(Page::activity)) {
            m_stack->removeWidget(left);
            left->deleteLater();
        }
    }
}

void RootView::showPageView(Page page)
{
    if (page == Page::board) {
        m_stack->setCurrentWidget(m_board);
        return;
    }
    QWidget *view = m_pages.value(page);
    if (!view) {
        const ShellViews::View &make = page == Page::inbox ? m_views.inbox
            : page == Page::activity                       ? m_views.activity
            : page == Page::sessions                       ? m_views.sessions
                                                           : m_views.routines;
        view = make(m_store, m_stack);
        m_pages.insert(page, view);
        m_stack->addWidget(view);
    }
    m_stack->setCurrentWidget(view);
}

void RootView::placeWaitingPill(const Agent *agent)
{
    if (agent && m_waitingPill && m_waitingFor && *m_waitingFor == *agent)
        return;
    delete m_waitingPill;
    m_waitingFor.reset();
    m_waitingBox->setVisible(agent != nullptr);
    if (!agent) {
        if (CanvasHost *canvas = m_store.canvas())
            canvas->setFootOverlap(0);
        return;
    }
    m_waitingFor = *agent;
    m_waitingPill = new WaitingPill(m_store, *agent, m_waitingBox);
    m_waitingBox->layout()->addWidget(m_waitingPill);
    m_waitingPill->show();
    fitWaitingPill();
}

// The offers rerun on the changes that can make them hold, never on the first look.
void RootView::followFirstRun()
{
    const Phase phase = m_store.phase.get();
    const int projectsInUse = FirstRunOffers::projectsInUse(m_store.snapshot.get());
    const bool welcome = m_store.welcome.get();
    const bool first = !m_seenPhase;
    const bool phaseChanged = !first && phase != *m_seenPhase;
    const bool useChanged = !first && (projectsInUse != m_seenProjectsInUse || welcome != m_seenWelcome);
    m_seenPhase = phase;
    m_seenProjectsInUse = projectsInUse;
    m_seenWelcome = welcome;
    if (phaseChanged)
        m_offers->offerWelcome();
    if (useChanged)
        m_offers->offerLayoutGuide();
}

void RootView::followSidebar()
{
    const bool collapsed = m_store.sidebar.get() == SidebarVisibility::detailOnly;
    const QList<int> sizes = m_split->sizes();
    if (collapsed && sizes.value(0) != 0)
        m_split->setSizes({0, sizes.value(0) + sizes.value(1)});
    else if (!collapsed && sizes.value(0) == 0)
        m_split->setSizes({Sidebar::defaultWidth, std::max(0, sizes.value(1) - Sidebar::defaultWidth)});
}

void RootView::fitMinimumToPage()
{
    // A page made for a window of its own (the conversations page) needs more than the window's
    // least size beside the sidebar and under the toolbar: the window grows to hold it while it
    // shows, instead of cutting its side and its foot off.
    const QWidget *page = m_stack->currentWidget();
    const int sidebar = m_split->sizes().value(0) == 0 ? 0 : m_sidebar->minimumWidth() + m_split->handleWidth();
    const QMargins margins = m_detail->layout()->contentsMargins();
    const QSize least = page ? page->minimumSize() : QSize();
    const int chrome = menuBar()->sizeHint().height() + m_toolbar->sizeHint().height();
    setMinimumSize(leastSize.expandedTo({sidebar + margins.left() + margins.right() + least.width(),
                                         chrome + margins.top() + margins.bottom() + least.height()}));
}

void RootView::presentSheet()
{
    // Read first in every case: the tracker that runs this follows what it reads.
    const std::optional<SheetRequest> request = m_sheetQueue->next();
    if (m_sheet) {
        // One sheet at a time, but for a sign-in asked for from the sheet shown, which waits under it.
        if (!m_overSheet && m_sheetRequest)
            if (const std::optional<SheetRequest> over = m_sheetQueue->over(*m_sheetRequest))
                m_overSheet = openSheet(*over, m_sheet);
        return; // the next shows when this one ends
    }
    // A dialog mapped before its window would lie under it, blocking the window out of sight:
    // the first sheet waits for the window to show.
    if (!request || !isVisible())
        return;
    QDialog *sheet = openSheet(*request, this);
    if (!sheet)
        return;
    m_sheet = sheet;
    m_sheetRequest = *request;
    connect(sheet, &QDialog::finished, new SheetScrim(m_detail), &QObject::deleteLater);
}

void RootView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Queued: the window is mapped by the time the sheet or the alert is.
    QMetaObject::invokeMethod(this, &RootView::presentSheet, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &RootView::showProblem, Qt::QueuedConnection);
}

QDialog *RootView::openSheet(const SheetRequest &request, QWidget *parent)
{
    QDialog *sheet = m_views.sheets.build(m_store, request, parent);
    if (!sheet) {
        // Nothing can show this kind yet: drop it rather than hold back the rest.
        qCInfo(shellLog) << "no sheet for request kind" << request.index() << "- dropped";
        endSheet(request);
        return nullptr;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The window's own sheet is centred over the page beside the sidebar: centred over the
    // window, the page's own centred texts would show past its right edge. One over another
    // sheet is centred over that one.
    if (parent == this && m_detail->isVisible())
        centreSheetOver(sheet, QRect(m_detail->mapToGlobal(QPoint(0, 0)), m_detail->size()));
    connect(sheet, &QDialog::finished, this, [this, sheet, request] {
        if (m_overSheet == sheet) {
            m_overSheet = nullptr;
        } else {
            m_sheet = nullptr;
            m_sheetRequest.reset();
        }
        endSheet(request);
    });
    sheet->open();
    return sheet;
}

void RootView::endSheet(const SheetRequest &request)
{
    m_sheetQueue->finish(request);
    // Another request may be waiting behind this one.
    QMetaObject::invokeMethod(this, &RootView::presentSheet, Qt::QueuedConnection);
}

void RootView::showProblem()
{
    const auto &problem = m_store.problem.get();
    if (!problem) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // An alert mapped before its window would lie under it, where the window comes later: a
    // problem met at start waits for the window to show.
    if (!isVisible())
        return;
    // No queue: a new problem replaces the text of the one shown, which stays centred as its
    // size follows the text.
    if (m_alert) {
        m_alert->setText(*problem);
        placeSheet(m_alert);
        return;
    }
    m_alert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Corvane"), *problem, QMessageBox::NoButton, this);
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->addButton(tr("Entendido"), QMessageBox::AcceptRole);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->setWindowModality(Qt::WindowModal);
    connect(m_alert, &QMessageBox::finished, this, [this] { m_store.setProblem(std::nullopt); });
    m_alert->open();
}

bool RootView::dropFolders(const QList<QUrl> &urls)
{
    const QStringList folders = droppedFolders(urls, m_store.isLocal());
    for (const QString &folder : folders)
        m_store.addProject(folder);
    return !folders.isEmpty();
}

bool RootView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_board || watched == m_focusPill || watched == m_zoomPill)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitWaitingPill();
    if (watched == m_detail) {
        if (event->type() == QEvent::Resize) {
            m_toolbar->setCompact(isCompactBar(m_detail->width()));
        } else if (event->type() == QEvent::DragEnter) {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            if (!droppedFolders(drag->mimeData()->urls(), m_store.isLocal()).isEmpty())
                drag->acceptProposedAction();
            return true;
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (dropFolders(drop->mimeData()->urls()))
                drop->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace corvane
