/*
 * Draws the capsules that float over the board and turns clicks on them into Store and canvas
 * calls: leaving focus, stepping between agents, zooming, and going to a waiting agent or closing
 * its notice. BoardPill holds the shared cycle: start begins tracking, an update calls rebuild,
 * and rebuild replaces the row through the subclass's fill only when the subclass's key has
 * changed. So key has to cover whatever fill displays from the Store. Each pill's widget is larger
 * than its visible capsule by the room for the shadow, which both sizing and painting allow for.
 */
#include "shell/BoardPills.h"

#include "link/Names.h"

#include "mascot/AgentFaceMark.h"
#include "store/Store.h"
#include "ui/CutLabel.h"
#include "ui/GlassSurface.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Keys.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {

constexpr int pillHeight = ControlHeight::large;

// Reads the palette on each call, so a change of palette shows at the next paint without any
// stored colour to refresh.
QColor primaryAt(const QWidget *widget, qreal alpha)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

// A thin upright line between groups of a pill.
class Divider : public QWidget {
public:
    Divider() { setFixedSize(1, 16); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), primaryAt(this, 0.12)); }
};

// The key cap of the back button: "esc", or the key that leaves from where the keyboard is
// ("Ctrl+Mayús+T" while a terminal has it and Escape is its program's).
class KeyCap : public ToneLabel {
public:
    KeyCap() : ToneLabel(QString(), TextSize::micro, QFont::Medium, BUI::text2)
    {
        setContentsMargins(Space::xs + Space::nudge, 0, Space::xs + Space::nudge, 0);
        setFixedHeight(16);
        setAlignment(Qt::AlignCenter);
        follow();
        connect(qApp, &QApplication::focusChanged, this, &KeyCap::follow);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::sm), primaryAt(this, 0.07));
        // Two painters may not be active on one widget, so this one ends before the base class
        // opens its own to put the text over the cap.
        painter.end();
        ToneLabel::paintEvent(event);
    }

private:
    void follow()
    {
        const QKeySequence escape(Qt::Key_Escape);
        const QKeySequence here = keysHere(escape);
        setText(here == escape ? QStringLiteral("esc") : keysText(here));
    }
};

// A symbol of the icon set as a fixed-size picture, in the text colour.
class Symbol : public QWidget {
public:
    Symbol(const QString &name, qreal size) : m_name(name), m_size(size)
    {
        // Rounded up so that a fractional size does not lose its last partial pixel at the edge.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(QPointF(0, 0),
                           Icons::pixmap(m_name, m_size, palette().color(QPalette::WindowText), devicePixelRatioF()));
    }

private:
    QString m_name;
    qreal m_size;
};

// The waiting agent's names: as wide as they are while there is room, cut with "…" when not.
class NamesLabel : public CutLabel {
public:
    explicit NamesLabel(const QString &names) : CutLabel(names, TextSize::body, QFont::DemiBold)
    {
        // Names are free text; the default format would guess, and could render one that looks
        // like markup as rich text.
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override
    {
        // Measures the full text, not the cut one: a hint taken from the cut text would keep the
        // label narrow after room returns. Names 120 wide with margins of 2 on each side ask for
        // 124.
        const int width = int(std::ceil(fontMetrics().horizontalAdvance(fullText())));
        return {width + contentsMargins().left() + contentsMargins().right(), CutLabel::sizeHint().height()};
    }
};

// A row of label parts, as one piece of a button.
QWidget *labelRow(int spacing, int padding, std::initializer_list<QWidget *> parts)
{
    auto *box = new QWidget;
    // Without this the parts would take the pointer's events themselves, and the button under them
    // would miss presses.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(spacing);
    for (QWidget *part : parts)
        row->addWidget(part);
    return box;
}

} // namespace

// Call it once per button: a widget accepts one layout. The button becomes the label's parent, and
// from then on sizes itself by the label and leaves the drawing to it.
void BoardPillButton::setLabel(QWidget *label)
{
    m_label = label;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Space::xxs, 0, Space::xxs, 0);
    layout->addWidget(label);
    updateGeometry();
}

BoardPillButton::BoardPillButton(const QString &text, const QString &symbol, QWidget *parent)
    : HoverButton(parent), m_symbol(symbol)
{
    setText(text);
    // Set for every button, because one that shows a symbol or a label does not draw its text, and
    // a screen reader still needs a name.
    setAccessibleName(text);
    setFont(Painting::font(TextSize::small, QFont::DemiBold));
    // A click leaves the keyboard where it was, for instance in a terminal.
    setFocusPolicy(Qt::NoFocus);
    HandCursor::install(this);
}

// The label decides the width if there is one, then the symbol, then the text. The compact height
// is also the least width, so a short content still gives a round button and not an upright
// capsule.
QSize BoardPillButton::sizeHint() const
{
    constexpr int side = ControlHeight::compact;
    if (m_label)
        return {std::max(side, m_label->sizeHint().width() + Space::xs), side};
    const int labelWidth = m_symbol.isEmpty() ? fontMetrics().horizontalAdvance(text()) + Space::xl : 14;
    return {std::max(side, labelWidth + Space::xs), side};
}

void BoardPillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hovering, and with neither the background is not painted at all.
    const qreal alpha = isDown() ? 0.12 : hovering() ? 0.07 : 0;
    if (alpha > 0)
        painter.fillPath(Painting::capsule(rect()), primaryAt(this, alpha));
    if (m_label)
        return;
    const QColor ink = palette().color(QPalette::WindowText);
    if (m_symbol.isEmpty()) {
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const QPixmap mark = Icons::pixmap(m_symbol, 12, ink, devicePixelRatioF());
    // Pixmap pixels are not widget units: at a ratio of 2, a mark of 24 pixels measures 12 here,
    // and in a button 28 wide it starts at (28 - 12) / 2 = 8.
    const QSizeF size = mark.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), mark);
}

BoardPill::BoardPill(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    const QMargins shadow = GlassSurface::shadowRoom;
    setFixedHeight(pillHeight + shadow.top() + shadow.bottom());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(shadow + QMargins(Space::xs, 0, Space::xs, 0));
    m_tracker.setUpdate([this] { rebuild(); });
}

// Called at the end of each subclass's constructor instead of in BoardPill's own: rebuild needs
// the subclass's key and fill, and virtual calls do not reach a subclass while its base is being
// constructed.
void BoardPill::start()
{
    m_tracker.track();
}

void BoardPill::rebuild()
{
    // Snapshots arrive often; the row (and the button under the pointer) stays unless it would change.
    QString now = key();
    // The row is tested too because a key can be empty, as FocusPill's is without a position, and
    // would then equal the initial m_key: the first row would not be built.
    if (m_row && now == m_key)
        return;
    m_key = std::move(now);
    if (m_row) {
        // Hidden at once, since a layout skips hidden widgets and adjustSize below must measure
        // the new row alone. Deletion waits for the event loop because the rebuild may come from a
        // click on a button in this very row.
        m_row->hide();
        m_row->deleteLater();
    }
    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    // Set before fill so that a subclass can change it, as ZoomPill does with 0.
    row->setSpacing(Space::xs);
    fill(row);
    layout()->addWidget(m_row);
    // A child added to a shown pill would show only at the next turn, and the pill would be
    // sized around nothing meanwhile: an empty capsule on the board.
    m_row->show();
    adjustSize();
}

void BoardPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassSurface::paint(painter, Painting::capsule(capsule()), isDark(this));
}

// The inverse of the margins added in the constructor: it takes the shadow's room off the widget's
// rectangle, leaving the pill's own height.
QRectF BoardPill::capsule() const
{
    return QRectF(rect()).marginsRemoved(GlassSurface::shadowRoom.toMarginsF());
}

FocusPill::FocusPill(Store &store, QWidget *parent) : BoardPill(store, parent)
{
    start();
}

// Counts from one: with three visible agents and the second focused it gives {2, 3}, shown as "2
// de 3". There is no position without a focus, with fewer than two visible agents, or when the
// focused one is not among them.
std::optional<std::pair<int, int>> FocusPill::position(const std::optional<QString> &focused,
                                                       const QList<Agent> &visible)
{
    if (!focused || visible.size() < 2)
        return std::nullopt;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].id == *focused)
            return std::pair{int(i + 1), int(visible.size())};
    }
    return std::nullopt;
}

QString FocusPill::positionText(std::pair<int, int> position)
{
    return tr("%1 de %2").arg(position.first).arg(position.second);
}

// The position text is enough, as nothing else in the row depends on the Store. Moving the focus
// to another agent at the same position changes no widget, and the buttons act on the Store as it
// is when clicked.
QString FocusPill::key() const
{
    const auto place = position(m_store.focusedAgentID(), m_store.visibleAgents());
    return place ? positionText(*place) : QString();
}

void FocusPill::fill(QHBoxLayout *row)
{
    auto *back = new BoardPillButton(tr("Todos"), {});
    auto *title = new ToneLabel(tr("Todos"), TextSize::small, QFont::DemiBold);
    back->setLabel(labelRow(Space::sm, Space::md, {new Symbol(QStringLiteral("chevron.left"), 12), title, new KeyCap}));
    back->setToolTip(withShortcut(tr("Volver a como estaba el tablero"), QKeySequence(Qt::Key_Escape)));
    connect(back, &QAbstractButton::clicked, this, [this] { m_store.leaveFocus(); });
    row->addWidget(back);

    const auto place = position(m_store.focusedAgentID(), m_store.visibleAgents());
    // With nowhere to step to, the pill is just the way back.
    if (!place)
        return;
    row->addWidget(new Divider);
    auto *previous = new BoardPillButton(tr("Agente anterior"), QStringLiteral("chevron.up"));
    previous->setToolTip(withShortcut(tr("Agente anterior"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)));
    connect(previous, &QAbstractButton::clicked, this, [this] { m_store.step(-1); });
    row->addWidget(previous);
    auto *text = new ToneLabel(positionText(*place), TextSize::small, QFont::Medium, BUI::text2);
    row->addWidget(text);
    auto *next = new BoardPillButton(tr("Agente siguiente"), QStringLiteral("chevron.down"));
    next->setToolTip(withShortcut(tr("Agente siguiente"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight)));
    connect(next, &QAbstractButton::clicked, this, [this] { m_store.step(1); });
    row->addWidget(next);
}

ZoomPill::ZoomPill(Store &store, QWidget *parent) : BoardPill(store, parent)
{
    start();
}

QString ZoomPill::percentText(double zoom)
{
    // Halves round away from zero; the product is nudged so 0.755 reads 76 % despite binary fractions.
    return QStringLiteral("%1 %").arg(std::lround(zoom * 100 + (zoom >= 0 ? 1e-9 : -1e-9)));
}

// Compares what is displayed, not the raw zoom: going from 1.001 to 1.004 stays at "100 %" and
// keeps the row, so the buttons survive small changes during a zoom.
QString ZoomPill::key() const
{
    return percentText(m_store.zoom());
}

void ZoomPill::fill(QHBoxLayout *row)
{
    row->setSpacing(0);
    // Wraps an action so that the canvas is looked up at the click and not when the row is built.
    // Without a canvas the click does nothing.
    const auto onCanvas = [this](auto action) {
        return [this, action] {
            if (CanvasHost *canvas = m_store.canvas())
                action(*canvas);
        };
    };
    auto *out = new BoardPillButton(tr("Alejar"), QStringLiteral("minus"));
    out->setToolTip(withShortcut(tr("Alejar"), QKeySequence(Qt::CTRL | Qt::Key_Minus)));
    // This factor and the 1.25 of the other button are reciprocals, 0.8 × 1.25 = 1, so a step out
    // followed by a step in asks for the starting zoom again.
    connect(out, &QAbstractButton::clicked, this,
            onCanvas([](CanvasHost &canvas) { canvas.zoom(canvas.magnification() * 0.8); }));
    auto *actual = new BoardPillButton(percentText(m_store.zoom()), {});
    actual->setFont(Painting::font(TextSize::small, QFont::Medium));
    // A fixed width keeps the buttons on both sides in place under the pointer while the text goes
    // from "80 %" to "100 %".
    actual->setFixedWidth(44);
    actual->setToolTip(withShortcut(tr("Tamaño real"), QKeySequence(Qt::CTRL | Qt::Key_1)));
    connect(actual, &QAbstractButton::clicked, this,
            onCanvas([this](CanvasHost &canvas) { canvas.actualSize(m_store.selectedAgentID()); }));
    auto *in = new BoardPillButton(tr("Acercar"), QStringLiteral("plus"));
    in->setToolTip(withShortcut(tr("Acercar"), QKeySequence(Qt::CTRL | Qt::Key_Plus)));
    connect(in, &QAbstractButton::clicked, this,
            onCanvas([](CanvasHost &canvas) { canvas.zoom(canvas.magnification() * 1.25); }));
    row->addWidget(out);
    row->addWidget(actual);
    row->addWidget(in);
}

// The pill keeps the agent it was given, while the project's name is read from the current
// snapshot at each rebuild.
WaitingPill::WaitingPill(Store &store, Agent agent, QWidget *parent)
    : BoardPill(store, parent), m_agent(std::move(agent))
{
    start();
}

// Gives "agent · project", or the agent's name alone when its project is not in the list.
QString WaitingPill::names(const Agent &agent, const QList<Project> &projects)
{
    for (const Project &project : projects) {
        if (project.id == agent.projectId)
            return Names::inLine(agent.shownName()) + QStringLiteral(" · ") + Names::inLine(project.name);
    }
    return Names::inLine(agent.shownName());
}

// The same text that fill displays, so renaming or removing the project rebuilds the row.
QString WaitingPill::key() const
{
    return names(m_agent, m_store.snapshot().projects);
}

void WaitingPill::fill(QHBoxLayout *row)
{
    const QString who = names(m_agent, m_store.snapshot().projects);
    auto *name = new NamesLabel(who);
    // The visible label is made of separate pieces; this text joins them into one sentence for the
    // accessible name.
    auto *go = new BoardPillButton(tr("%1 te espera").arg(who), {});
    // It gives way to the room the board leaves it, down to the label's least.
    go->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    go->setToolTip(Labels::plainTip(withShortcut(tr("Ir a %1").arg(Names::inLine(m_agent.shownName())),
                                                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E))));
    go->setLabel(labelRow(Space::md, Space::md,
                          {new AgentFaceMark(m_agent, 20), name, new ToneLabel(tr("te espera"), TextSize::body),
                           new Symbol(QStringLiteral("return"), 11)}));
    const QString id = m_agent.id;
    connect(go, &QAbstractButton::clicked, this, [this, id] { m_store.focus(id); });
    row->addWidget(go);

    auto *close = new BoardPillButton(tr("Cerrar aviso"), QStringLiteral("xmark"));
    close->setToolTip(tr("Cerrar aviso"));
    // The pill does not close itself: it clears the notice in the Store and leaves the rest to
    // whoever shows the pill.
    connect(close, &QAbstractButton::clicked, this, [this] { m_store.setWaitingNotice(std::nullopt); });
    row->addWidget(close);
}

// Uses the same font as NamesLabel so that the measure fits the text it is for. With an average
// letter of 7 this adds 42 to the layout's minimum.
int WaitingPill::leastWidth() const
{
    // A few letters of the names, before their "…".
    const int letters = QFontMetrics(Painting::font(TextSize::body, QFont::DemiBold)).averageCharWidth() * 6;
    return minimumSizeHint().width() + letters;
}

// The base class goes first because its glass would cover the ring. Its painter has ended by the
// time it returns, so a second one can open here.
void WaitingPill::paintEvent(QPaintEvent *event)
{
    BoardPill::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = Theme::luceroRing.resolve(this);
    ring.setAlphaF(0.7);
    Painting::strokeInside(painter, capsule(), capsule().height() / 2, ring, 1.5);
}

// Gives the width the waiting pill may take, and whether it has to leave the space between the
// side pills because less than `least` remains there.
WaitingPillRoom waitingPillRoom(int boardWidth, int sidePill, int least)
{
    // The side pill's width comes off both sides. With 200 for it and a least of 300, a board of
    // 1000 leaves 600 and the pill fits between; a board of 600 leaves 200 and the other case
    // applies.
    const int between = boardWidth - 2 * sidePill;
    if (between >= least)
        return {between, false};
    const QMargins shadow = GlassSurface::shadowRoom;
    // The widget includes its shadow, so the margin is reduced by that room and the visible
    // capsule ends up Space::xl from the board's edge. A board narrower than the margins gives 0,
    // not a negative width.
    return {std::max(0, boardWidth - 2 * (Space::xl - shadow.left())), true};
}

} // namespace corvane
