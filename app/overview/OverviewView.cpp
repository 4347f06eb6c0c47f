#include "overview/OverviewView.h"

#include "OverviewGrid.h"
#include "link/Plural.h"
#include "overview/ClearScroll.h"
#include "overview/OverviewHeader.h"
#include "store/Store.h"
#include "ui/FrameTicker.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/Keys.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace corvane {

namespace {

constexpr int titleHeight = 34;
constexpr int titleGap = 10;
constexpr int gap = 16;
constexpr int padding = 24;

// A section's project: its badge, name, how many agents show and how many wait.
class SectionTitle : public QWidget {
public:
    SectionTitle(Store &store, Project project, const AgentRefs &agents, QWidget *parent)
        : QWidget(parent)
        , m_store(store)
        , m_project(std::move(project))
        , m_count(agents.size())
        , m_waiting(std::count_if(agents.begin(), agents.end(),
                                  [](const Agent &agent) { return agent.status == Status::needsYou; }))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(this);
        const qreal mid = height() - 12;
        ProjectBadge::paint(painter, QRectF(0, mid - 9, 18, 18), m_project, m_store.logos.get());
        const QFont countFont = Painting::font(12, QFont::Medium);
        const QFont waitingFont = Painting::font(12, QFont::DemiBold);
        const QString count = QString::number(m_count);
        const QString waiting = m_waiting > 0 ? Plural::waiting(m_waiting) : QString();
        // The counts always show: a long name gives way to them, ending in "…".
        qreal counts = 8 + QFontMetricsF(countFont).horizontalAdvance(count);
        if (!waiting.isEmpty())
            counts += 8 + QFontMetricsF(waitingFont).horizontalAdvance(waiting);
        qreal x = 18 + 8;
        x += Painting::text(painter, m_project.name, Painting::font(14, QFont::DemiBold),
                            palette().color(QPalette::WindowText), x, mid, width() - x - counts)
            + 8;
        x += Painting::text(painter, count, countFont, BUI::text3.resolve(dark), x, mid, width() - x) + 8;
        if (!waiting.isEmpty())
            Painting::text(painter, waiting, waitingFont, Theme::lucero.resolve(dark), x, mid, width() - x);
    }

private:
    Store &m_store;
    Project m_project;
    qsizetype m_count;
    qsizetype m_waiting;
};

// The grid behind the tiles, which paints each tile's glow and hover lift around it: a
// blur approximated by widening, fading copies of the tile's shape.
class TileGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const OverviewTile *tile : findChildren<OverviewTile *>(Qt::FindDirectChildrenOnly)) {
            if (!tile->isVisible() || tile->arrival() <= 0
                || !event->rect().intersects(tile->geometry().adjusted(-30, -30, 30, 40)))
                continue;
            for (const OverviewTile::Glow &glow : tile->glows()) {
                const int steps = int(glow.radius / 2);
                QColor color = glow.color;
                color.setAlphaF(color.alphaF() * tile->arrival() / steps);
                for (int i = steps; i >= 1; --i) {
                    const qreal spread = i * glow.radius / steps;
                    const QRectF shape = QRectF(tile->geometry())
                                             .adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2)
                                             .translated(0, glow.drop);
                    painter.fillPath(Painting::rounded(shape, 20 + spread / 2), color);
                }
            }
        }
    }
};

// The least scroll from `at` that shows the span from `start` to `end` in a view `size` long;
// a span longer than the view shows its start.
int overviewLeastScroll(int at, int start, int end, int size)
{
    if (start < at || end - start > size)
        return start;
    if (end > at + size)
        return end - size;
    return at;
}

std::optional<Arrow> arrowOf(int key)
{
    switch (key) {
    case Qt::Key_Up: return Arrow::up;
    case Qt::Key_Down: return Arrow::down;
    case Qt::Key_Left: return Arrow::left;
    case Qt::Key_Right: return Arrow::right;
    default: return std::nullopt;
    }
}

} // namespace

OverviewView::OverviewView(Store &store, OverlayParts parts, QWidget *parent)
    : QWidget(parent), m_store(store), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("overview"));
    setFocusPolicy(Qt::StrongFocus);
    m_header = new OverviewHeader(this);
    connect(m_header, &OverviewHeader::filterChosen, this, &OverviewView::setFilter);
    connect(m_header, &OverviewHeader::clearWanted, this, [this] { setQuery(QString()); });

    m_scroll = new QScrollArea(this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new TileGround;
    m_content->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    clearScroll(m_scroll);

    m_empty = new ToneLabel({}, 14, QFont::Normal, BUI::text2, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &OverviewView::tick);
    connect(&m_scrollMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const QPoint at = value.toPoint();
        m_scroll->horizontalScrollBar()->setValue(at.x());
        m_scroll->verticalScrollBar()->setValue(at.y());
    });

    // The mark starts on the selected agent when it is among the tiles.
    m_contents = overviewContents(m_store, m_filter, m_query);
    if (const std::optional<QString> &selected = m_store.selectedAgentID())
        for (const Agent &agent : m_contents.tiles)
            if (agent.id == *selected)
                m_marked = selected;
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
    qApp->installEventFilter(this);
}

QList<OverviewTile *> OverviewView::tiles() const
{
    QList<OverviewTile *> list;
    for (const Agent &agent : m_contents.tiles)
        if (OverviewTile *tile = m_tiles.value(agent.id))
            list.append(tile);
    return list;
}

void OverviewView::setFilter(OverviewFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_marked.reset();
    m_tracker.track();
}

void OverviewView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // The mark goes to the first match the filter admits, in sidebar order.
    m_marked.reset();
    m_markMoved = true;
    const QSet<QString> &unseen = m_store.unseen();
    for (const Agent &agent : overviewContents(m_store, m_filter, m_query).agents)
        if (has(m_filter, agent, unseen)) {
            m_marked = agent.id;
            break;
        }
    m_tracker.track();
}

QString OverviewView::emptyText() const
{
    if (!m_contents.tiles.isEmpty())
        return {};
    if (!m_query.isEmpty())
        return tr("Ningún agente coincide con «%1»").arg(m_query);
    if (m_filter != OverviewFilter::all)
        return tr("Ningún agente así por ahora");
    return tr("No hay agentes en el tablero");
}

void OverviewView::refresh()
{
    m_contents = overviewContents(m_store, m_filter, m_query);
    m_header->show(m_contents, m_filter, m_query);
    // Chips that come or go may take the header to more rows, or back to one.
    if (m_header->heightFor(m_header->width()) != m_header->height())
        placeParts();
    layOut();
}

void OverviewView::layOut()
{
    // The scroll area's own size is current even before it has laid out its viewport (as when
    // the overview is first shown, when the viewport still has its first size); room is kept
    // for the vertical scroll bar, so a grid that scrolls never scrolls sideways too.
    QSize area = m_scroll->maximumViewportSize();
    area.rwidth() -= m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    std::vector<int> groups;
    for (const OverviewSection &section : m_contents.sections)
        groups.push_back(int(section.agents.size()));
    const boardkit::OverviewGrid::Fit fit = boardkit::OverviewGrid::fit(
        groups, boardkit::Size{double(area.width() - 2 * padding), double(area.height() - 2 * padding)},
        titleHeight + titleGap);
    const int w = int(fit.tile.width);
    const int h = int(fit.tile.height);
    const int gridWidth = fit.columns * w + (fit.columns - 1) * gap;
    // A grid smaller than the area stands in its middle.
    const int contentWidth = std::max(area.width(), gridWidth + 2 * padding);
    const int left = (contentWidth - gridWidth) / 2;

    // Tiles change places on the tile spring when the order of the grid changed since the
    // last layout (tiles came, went or moved), not when the window only changed size.
    QStringList order;
    for (const Agent &agent : m_contents.tiles)
        order << agent.id;
    const bool reordered = m_clock.isValid() && order != m_order;
    m_order = order;

    qDeleteAll(m_titles);
    m_titles.clear();
    const QSet<QString> &unseen = m_store.unseen();
    const Snapshot &snapshot = m_store.snapshot.get();
    QHash<QString, OverviewTile *> kept;
    int y = padding;
    for (qsizetype s = 0; s < m_contents.sections.size(); ++s) {
        const OverviewSection &section = m_contents.sections[s];
        if (section.project) {
            auto *title = new SectionTitle(m_store, *section.project, section.agents, m_content);
            title->setGeometry(left, y, gridWidth, titleHeight);
            title->show();
            m_titles.append(title);
            y += titleHeight + titleGap;
        }
        for (qsizetype i = 0; i < section.agents.size(); ++i) {
            const Agent &agent = section.agents[i];
            OverviewTile *tile = m_tiles.take(agent.id);
            const bool joins = !tile;
            if (!tile) {
                tile = new OverviewTile(m_store, m_content);
                connect(tile, &OverviewTile::triggered, this, [this, tile](OverviewTile::Action action) {
                    const Agent shown = tile->agent();
                    switch (action) {
                    case OverviewTile::Action::open: open(shown.id); break;
                    case OverviewTile::Action::locate: locate(shown.id); break;
                    case OverviewTile::Action::remove: m_store.deleteAgent(shown); break;
                    }
                });
                connect(tile, &OverviewTile::menuWanted, this, [this, tile](QPoint global) {
                    if (!m_parts.agentMenu)
                        return;
                    if (QMenu *menu = m_parts.agentMenu(m_store, tile->agent().id, this)) {
                        menu->setAttribute(Qt::WA_DeleteOnClose);
                        menu->popup(global);
                    }
                });
            }
            TileState state;
            for (const Project &project : snapshot.projects)
                if (project.id == agent.projectId) {
                    state.project = project;
                    break;
                }
            state.marked = m_marked == agent.id;
            state.unseen = unseen.contains(agent.id);
            if (const auto since = m_store.statusSince().find(agent.id); since != m_store.statusSince().end())
                state.since = *since;
            if (agent.status == Status::ready)
                if (const auto took = m_store.turnTook().find(agent.id); took != m_store.turnTook().end())
                    state.took = *took;
            if (agent.status == Status::error && m_parts.cause)
                state.cause = m_parts.cause(agent);
            tile->show(agent, state);
            const QRect frame(left + int(i % fit.columns) * (w + gap), y + int(i / fit.columns) * (h + gap), w, h);
            tile->moveTo(frame, reordered && !joins);
            tile->setVisible(true);
            m_frames.insert(agent.id, frame);
            kept.insert(agent.id, tile);
            if (joins && m_clock.isValid()) {
                tile->setArrivalPose(0.9, 0);
                arriveLater(tile, 0);
            }
        }
        const int rows = int((section.agents.size() + fit.columns - 1) / fit.columns);
        y += rows * h + std::max(0, rows - 1) * gap;
        if (s + 1 < m_contents.sections.size())
            y += gap;
    }
    // Tiles that left the grid fade out where they stood once the overview is on screen.
    for (OverviewTile *gone : std::as_const(m_tiles))
        if (m_clock.isValid())
            gone->leave();
        else
            delete gone;
    m_tiles = kept;
    y += padding;

    m_content->resize(contentWidth, std::max(area.height(), y));

    const QString empty = emptyText();
    m_empty->setText(empty);
    m_empty->setVisible(!empty.isEmpty());
    m_empty->setGeometry(m_scroll->geometry());
    if (std::exchange(m_markMoved, false))
        scrollToMark();
}

void OverviewView::mark(const std::optional<QString> &id)
{
    if (id == m_marked)
        return;
    m_marked = id;
    m_markMoved = true;
    m_tracker.track();
}

void OverviewView::scrollToMark()
{
    if (!m_marked || !m_tiles.contains(*m_marked))
        return;
    const QRect frame = m_frames.value(*m_marked).toAlignedRect();
    QScrollBar *across = m_scroll->horizontalScrollBar();
    QScrollBar *down = m_scroll->verticalScrollBar();
    const QPoint now(across->value(), down->value());
    // Measured from where a scroll on its way ends, so that marks moved in quick steps each
    // add only what their tile needs.
    const bool moving = m_scrollMotion.state() == QAbstractAnimation::Running;
    const QPoint from = moving ? m_scrollMotion.endValue().toPoint() : now;
    const QSize view = m_scroll->viewport()->size();
    const QPoint to(std::clamp(overviewLeastScroll(from.x(), frame.left(), frame.left() + frame.width(), view.width()),
                               across->minimum(), across->maximum()),
                    std::clamp(overviewLeastScroll(from.y(), frame.top(), frame.top() + frame.height(), view.height()),
                               down->minimum(), down->maximum()));
    if (to == from)
        return;
    m_scrollMotion.stop();
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    m_scrollMotion.setStartValue(now);
    m_scrollMotion.setEndValue(to);
    m_scrollMotion.setEasingCurve(timing.curve);
    m_scrollMotion.setDuration(timing.ms);
    m_scrollMotion.start();
}

void OverviewView::open(const QString &id)
{
    m_marked = id;
    if (OverviewTile *tile = m_tiles.value(id))
        m_store.setOpeningTile(QRectF(tile->mapTo(window(), QPoint(0, 0)), tile->size()));
    else
        m_store.setOpeningTile(std::nullopt);
    m_store.focus(id);
}

void OverviewView::locate(const QString &id)
{
    m_store.setKeyboardHeld(QDateTime::currentDateTime().addMSecs(locateHoldMs));
    m_store.setOverview(false);
    m_store.setSelectedAgentID(id);
    if (CanvasHost *canvas = m_store.canvas()) {
        canvas->dropFocus();
        canvas->fly(id, std::nullopt, false);
    }
    // Seeing a card is not focusing it: the board keeps the keyboard, for the space of the peek.
    if (KeyboardFollowsView *keyboard = KeyboardFollowsView::of(m_store))
        keyboard->toBoard();
}

bool OverviewView::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed anywhere in the window while the overview shows are the overview's first:
    // the board's own Esc would otherwise leave before a search is cleared.
    if (event->type() == QEvent::KeyPress && isVisible() && !m_covered && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window()
        && !qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        auto *key = static_cast<QKeyEvent *>(event);
        key->accept();
        keyPressEvent(key);
        return key->isAccepted();
    }
    return QWidget::eventFilter(watched, event);
}

void OverviewView::keyPressEvent(QKeyEvent *event)
{
    const KeyHit hit = KeyHit::from(*event);
    const bool command = hit.modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    QStringList ids;
    for (const Agent &agent : m_contents.tiles)
        ids << agent.id;
    const QString target = m_marked && ids.contains(*m_marked) ? *m_marked : ids.value(0);
    if (const std::optional<Arrow> arrow = arrowOf(hit.key)) {
        if (const std::optional<QString> next = nextMark(*arrow, ids, m_frames, m_marked))
            mark(next);
        return;
    }
    switch (hit.key) {
    case Qt::Key_Escape:
        if (!m_query.isEmpty())
            setQuery(QString());
        else
            m_store.setOverview(false);
        return;
    case Qt::Key_Return:
        if (!target.isEmpty())
            open(target);
        return;
    case Qt::Key_Backspace:
        if (command) {
            // Only a marked tile is deleted; without one the key goes on.
            const auto marked = std::find_if(m_contents.tiles.begin(), m_contents.tiles.end(),
                                             [this](const Agent &agent) { return agent.id == m_marked; });
            if (marked != m_contents.tiles.end())
                m_store.deleteAgent(*marked);
            else
                event->ignore();
            return;
        }
        if (!m_query.isEmpty())
            setQuery(m_query.chopped(1));
        return;
    case Qt::Key_Space:
        if (!m_query.isEmpty())
            setQuery(m_query + u' ');
        else if (!target.isEmpty())
            locate(target);
        return;
    default: break;
    }
    if (!command && searchTyping(hit.characters)) {
        setQuery(m_query + hit.characters);
        return;
    }
    event->ignore();
}

// Tiles arrive 15 ms apart in grid order when the overview opens, the ninth and later
// together at 120 ms, and a tile that joins later arrives at once; each eases in over 310 ms
// (150 ms with reduced motion).
void OverviewView::arriveLater(OverviewTile *tile, qint64 delay)
{
    tile->setArrival(0);
    m_arriving.insert(tile->agent().id, m_clock.elapsed() + delay);
    if (!m_arrivals)
        m_arrivals = new FrameTicker(this, [this] { arrive(); });
}

void OverviewView::arrive()
{
    const qint64 now = m_clock.elapsed();
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), tileSpringMs);
    for (auto it = m_arriving.begin(); it != m_arriving.end();) {
        OverviewTile *tile = m_tiles.value(it.key());
        const qreal linear = std::clamp(qreal(now - it.value()) / timing.ms, 0.0, 1.0);
        if (tile)
            tile->setArrival(timing.curve.valueForProgress(linear));
        it = !tile || linear >= 1 ? m_arriving.erase(it) : std::next(it);
    }
    if (m_arriving.isEmpty()) {
        m_arrivals->invalidate();
        m_arrivals->deleteLater();
        m_arrivals = nullptr;
    }
}

void OverviewView::tick()
{
    // Working clocks move every second; ages only every thirty.
    const bool all = ++m_ticks % 30 == 0;
    for (OverviewTile *tile : std::as_const(m_tiles))
        if (all || tile->ticksEverySecond())
            tile->update();
}

void OverviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = isDark(this);
    painter.fillRect(rect(), BUI::window.resolve(dark));
    QColor board = Theme::board.resolve(dark);
    board.setAlphaF(0.55);
    painter.fillRect(rect(), board);
}

void OverviewView::mousePressEvent(QMouseEvent *)
{
    m_store.setOverview(false);
}

void OverviewView::resizeEvent(QResizeEvent *)
{
    placeParts();
    layOut();
}

void OverviewView::placeParts()
{
    const int headerWidth = width() - 2 * padding;
    m_header->setGeometry(padding, 14, headerWidth, m_header->heightFor(headerWidth));
    const int top = 14 + m_header->height() + 10;
    // The board's frame rounds the overview's corners: the grid stops short of the bottom ones,
    // so they never cut its scroll bar.
    m_scroll->setGeometry(0, top, width(), height() - top - Radius::card);
}

void OverviewView::showEvent(QShowEvent *)
{
    if (!m_clock.isValid()) {
        m_clock.start();
        const QList<OverviewTile *> shown = tiles();
        for (qsizetype i = 0; i < shown.size(); ++i)
            arriveLater(shown[i], std::min<qint64>(i * 15, 120));
    }
    m_ticker.start();
    setFocus(Qt::OtherFocusReason);
}

void OverviewView::hideEvent(QHideEvent *)
{
    m_ticker.stop();
}

} // namespace corvane
