#include "overview/CommandPalette.h"

#include "overview/ClearScroll.h"
#include "overview/OverlayPainting.h"
#include "overview/PaletteCommands.h"
#include "overview/PaletteList.h"
#include "store/Store.h"
#include "ui/Arrival.h"
#include "ui/FittedHint.h"
#include "ui/GlassSurface.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int panelWidth = 580;
constexpr int topMargin = 64;
constexpr int panelRadius = 20;
constexpr int fieldHeight = 50;
constexpr int fieldFont = 15;
constexpr int shadowBlur = 24;
constexpr int shadowDrop = 20;
// The panel comes in and leaves fading, from 98 % of its size about its top.
constexpr Arrival::Pose entrancePose{.scale = 0.98, .anchor = {0.5, 0}, .offset = {}};

// The floating surface behind the field and the list, with room for its shadow.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).marginsRemoved(GlassSurface::shadowRoom);
        // Opaque: the board's titles and chips behind would read through the rows.
        GlassSurface::paint(painter, Painting::rounded(shape, panelRadius), isDark(this), 1.0);
    }
    // A press on the panel stays here rather than reaching the backdrop.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor line = BUI::line.resolve(this);
        line.setAlphaF(line.alphaF() * 0.6);
        QPainter(this).fillRect(rect(), line);
    }
};

} // namespace

CommandPalette::CommandPalette(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("commandPalette"));
    m_panel = new Panel(this);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(GlassSurface::shadowRoom);
    column->setSpacing(0);

    auto *row = new QWidget(m_panel);
    row->setFixedHeight(fieldHeight);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 0, 16, 0);
    rowLayout->setSpacing(10);
    auto *glass = new QLabel(row);
    glass->setPixmap(
        Icons::pixmap(QStringLiteral("magnifyingglass"), 15, BUI::text2.resolve(this), devicePixelRatioF()));
    rowLayout->addWidget(glass);
    m_field = new QLineEdit(row);
    m_field->setFrame(false);
    m_field->setFont(Painting::font(fieldFont));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    m_field->installEventFilter(this);
    m_hint = new FittedHint(m_field, fieldFont);
    rowLayout->addWidget(m_field, 1);
    column->addWidget(row);

    m_divider = new Divider(m_panel);
    column->addWidget(m_divider);
    m_scroll = new QScrollArea(m_panel);
    // A click on a row leaves the keys with the field, as Tab does.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_list = new PaletteList(m_scroll);
    m_scroll->setWidget(m_list);
    clearScroll(m_scroll);
    // A slim bar over the panel's glass, stopping short of the panel's rounded lower corner: the
    // style's own square bar runs into the corner and breaks its curve.
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 6px 0 %1px 0; }"
                       "QScrollBar::handle:vertical { background: rgba(127, 127, 127, 110); border-radius: 2px;"
                       " min-height: 24px; margin: 0 3px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(panelRadius));
    column->addWidget(m_scroll);

    connect(m_list, &PaletteList::hovered, this, [this](int index) { setPicked(index); });
    connect(m_list, &PaletteList::clicked, this, [this](int index) {
        setPicked(index);
        run();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &CommandPalette::run);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_picked = 0;
        m_tracker.track();
        m_scroll->verticalScrollBar()->setValue(0);
    });

    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
    m_field->setFocus();
}

PaletteText CommandPalette::text() const
{
    return PaletteText(m_field->text(), m_store.snapshot.get(), m_store.selectedAgentID());
}

void CommandPalette::refresh()
{
    const PaletteText read = text();
    QLineEdit *field = m_field;
    const auto setText = [field](const QString &value) { field->setText(value); };
    const PaletteActions actions = paletteActions(
        m_store, [field, this](const QString &name) { field->setText(text().completed(name)); });
    m_entries = paletteEntries(read, PaletteCommands::sources(m_store, read, setText), actions);
    m_field->setPlaceholderText(palettePlaceholder(read));
    m_hint->fit();
    m_list->setEntries(&m_entries, m_picked);
    m_divider->setVisible(!m_entries.isEmpty());
    m_scroll->setVisible(!m_entries.isEmpty());
    place();
}

void CommandPalette::place()
{
    const QMargins room = GlassSurface::shadowRoom;
    const int listHeight = std::min(m_list->sizeHint().height(), std::max(120, height() - 131));
    m_scroll->setFixedHeight(m_entries.isEmpty() ? 0 : listHeight);
    const int panelHeight = fieldHeight + (m_entries.isEmpty() ? 0 : 1 + listHeight);
    const QRect before = m_panel->geometry();
    m_panel->setGeometry((width() - panelWidth) / 2 - room.left(), topMargin - room.top(),
                         panelWidth + room.left() + room.right(), panelHeight + room.top() + room.bottom());
    if (m_panel->geometry() != before)
        update(QRegion(OverlayPainting::softShadowArea(before.marginsRemoved(room), shadowBlur, shadowDrop))
               + OverlayPainting::softShadowArea(m_panel->geometry().marginsRemoved(room), shadowBlur, shadowDrop));
}

void CommandPalette::setPicked(int index)
{
    m_picked = index;
    m_list->setEntries(&m_entries, m_picked);
}

bool CommandPalette::move(int delta)
{
    if (m_entries.isEmpty())
        return false;
    const int count = int(m_entries.size());
    setPicked((m_picked + delta + count) % count);
    if (m_picked == 0)
        m_scroll->verticalScrollBar()->setValue(0);
    else
        m_scroll->ensureVisible(0, m_list->rowRect(m_picked).center().y(), 0, m_list->rowRect(m_picked).height() / 2);
    return true;
}

void CommandPalette::run()
{
    if (m_closing || m_picked < 0 || m_picked >= m_entries.size())
        return;
    const PaletteEntry entry = m_entries[m_picked];
    if (entry.id.startsWith(u'@') || entry.id.startsWith(u'>')) {
        if (entry.run)
            entry.run();
        setPicked(0);
        return;
    }
    close();
    if (entry.run)
        entry.run();
}

void CommandPalette::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_field->blockSignals(true);
    m_field->clear();
    // While it leaves, the window behind takes the keys and the pointer again.
    m_field->clearFocus();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tracker.setUpdate({});
    m_departure = Arrival::leave(m_panel, entrancePose, Arrival::Pace::arriving);
    follow(m_departure);
    connect(m_departure->motion(), &QAbstractAnimation::finished, this, &QObject::deleteLater);
    emit closed();
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape belongs to the palette while its field types, not to the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Down: return move(+1);
    case Qt::Key_Up: return move(-1);
    case Qt::Key_Tab: {
        const PaletteText read = text();
        const QStringList suggestions = read.suggestions();
        if (m_picked >= suggestions.size())
            return false;
        m_field->setText(read.completed(suggestions[m_picked]));
        return true;
    }
    case Qt::Key_Escape: close(); return true;
    default: return false;
    }
}

bool CommandPalette::focusNextPrevChild(bool)
{
    // While the palette is open its field keeps the keys: Tab with nothing to complete has
    // nowhere else to go, or typing, Escape and Return would reach the board behind.
    return true;
}

qreal CommandPalette::presence() const
{
    if (const Arrival *motion = Arrival::of(m_panel))
        return motion->progress();
    return m_closing ? 0.0 : 1.0;
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    // The backdrop and the panel's shadow come and go with the panel: left behind as it fades,
    // they would stand on the board as a dark shape behind its cards.
    const qreal shown = presence();
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(0.12 * shown)));
    QRectF panel = QRectF(m_panel->rect().marginsRemoved(GlassSurface::shadowRoom));
    if (const Arrival *motion = Arrival::of(m_panel))
        panel = motion->transform().mapRect(panel);
    OverlayPainting::softShadow(painter, panel.translated(m_panel->pos()), panelRadius, shadowBlur, shadowDrop,
                                0.16 * shown);
}

void CommandPalette::mousePressEvent(QMouseEvent *)
{
    // Presses on the panel stop there; only the backdrop reaches this.
    close();
}

void CommandPalette::resizeEvent(QResizeEvent *)
{
    place();
}

void CommandPalette::showEvent(QShowEvent *)
{
    if (m_entered)
        return;
    m_entered = true;
    m_entrance = Arrival::enter(m_panel, entrancePose);
    follow(m_entrance);
}

void CommandPalette::follow(Arrival *motion)
{
    // The backdrop spans the whole palette: each step of the panel's motion paints it all.
    connect(motion->motion(), &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

} // namespace corvane
