/*
 * Paints one agent's tile and turns mouse and accessibility input into requests to open, locate or
 * remove that agent. show stores the agent and its state, which the paint and colour methods then
 * read. Animations write a few progress values (arrival, button bar, press scale) and ask for a
 * repaint; paintEvent draws the content from the top row down and the button bar last. A press
 * only animates a button, and the release emits the signal. The glow lies outside the tile's
 * rectangle, so changes that affect it also repaint the parent around it. Once leave has run its
 * course, the tile deletes itself.
 */
#include "overview/OverviewTile.h"

#include "link/Names.h"

#include "NoticeText.h"
#include "mascot/AgentFace.h"
#include "store/Store.h"
#include "ui/AccentState.h"
#include "ui/GlassSurface.h"
#include "ui/Icons.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/StatusLook.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {

// Neither size goes through scaleFor: corners and buttons stay the same on a small tile and a
// large one, while margins, fonts and the face grow with the width.
constexpr qreal radius = 20;
constexpr qreal button = 28;

QColor alpha(QColor color, qreal opacity)
{
    // Multiplies the opacity the colour already has instead of replacing it: a colour at 0.5 taken
    // by 0.5 comes out at 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Lines of `text` wrapped into `width`, at most `maxLines` (0: as many as fit in `height`),
// the last one elided.
qreal drawWrapped(QPainter &painter, const QRectF &area, const QString &text, const QFont &font, int maxLines,
                  qreal lineSpacing = 0)
{
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height() + lineSpacing;
    const int lines = maxLines > 0 ? maxLines : std::max(1, int(area.height() / lineHeight));
    painter.setFont(font);
    qreal y = area.top();
    for (const QString &line : Painting::wrapped(text, font, area.width(), lines)) {
        // At a point, drawText takes the baseline and not the top of the line, hence the ascent.
        painter.drawText(QPointF(area.left(), y + metrics.ascent()), line);
        y += lineHeight;
    }
    return y - area.top();
}

// One capsule with its text, from `x` along the baseline row at `top`; gives its width.
qreal drawCapsule(QPainter &painter, qreal x, qreal top, qreal height, qreal padding, const QString &text,
                  const QFont &font, const QColor &ink, const QColor &fill)
{
    // The text sets the width, so a caller can place what follows from the value returned: text 50
    // wide with a padding of 8 gives 66.
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) + 2 * padding;
    const QRectF box(x, top, width, height);
    painter.fillPath(Painting::capsule(box), fill);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, text);
    return width;
}

// The tile for assistive tools: one button whose default action opens the agent, with
// named actions for its other two buttons.
class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(OverviewTile *tile) : QAccessibleWidget(tile, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        // doAction compares against these same translated strings, so a label changed here has to
        // change there too, or its action does nothing.
        return {pressAction(), OverviewTile::tr("Ver en el tablero"), OverviewTile::tr("Eliminar")};
    }
    void doAction(const QString &name) override
    {
        auto *tile = static_cast<OverviewTile *>(widget());
        if (name == pressAction())
            tile->perform(OverviewTile::Action::open);
        else if (name == OverviewTile::tr("Ver en el tablero"))
            tile->perform(OverviewTile::Action::locate);
        else if (name == OverviewTile::tr("Eliminar"))
            tile->perform(OverviewTile::Action::remove);
    }
};

QAccessibleInterface *tileAccessible(const QString &className, QObject *object)
{
    // The name must match the class exactly before the cast below is valid, so renaming the class
    // means changing this string too. Null leaves other classes to Qt's other factories.
    if (className == u"corvane::OverviewTile" && object && object->isWidgetType())
        return new TileAccessible(static_cast<OverviewTile *>(object));
    return nullptr;
}

} // namespace

OverviewTile::OverviewTile(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    // The initialiser of a static runs once, at the first tile, so later tiles do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(tileAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Without tracking, move events come only while a mouse button is held, and the tile's buttons
    // would not light up under the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toReal();
        update();
    });
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The place the tile is leaving is repainted while geometry() still gives the old frame;
        // updateWithGlow then covers the new one. With the order reversed, the old glow could stay
        // on the parent.
        if (parentWidget())
            parentWidget()->update(geometry().adjusted(-30, -30, 30, 40));
        setGeometry(value.toRect());
        updateWithGlow();
    });
    connect(&m_leave, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setArrival(value.toReal()); });
    connect(&m_barMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_bar = value.toReal();
        update();
    });
    // Deletion waits for the event loop, because this runs inside a signal of an animation the
    // tile itself owns. Whoever called leave must let go of its pointer to the tile by then.
    connect(&m_leave, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
}

// The pose at m_arrival 0: this scale, and this far below the final place. paintEvent blends from
// it to full size and no offset as m_arrival nears 1. It is only stored here, without a repaint.
void OverviewTile::setArrivalPose(qreal scale, qreal drop)
{
    m_arrivalScale = scale;
    m_arrivalDrop = drop;
}

void OverviewTile::moveTo(const QRect &frame, bool animated)
{
    // A repeated call for the frame the tile is already heading to lets the animation run on;
    // restarting it each time would begin the easing anew.
    if (m_move.state() == QAbstractAnimation::Running && m_move.endValue().toRect() == frame)
        return;
    m_move.stop();
    // A tile with no size yet goes straight to its frame instead of growing out of nothing.
    if (!animated || frame == geometry() || geometry().isEmpty()) {
        setGeometry(frame);
        return;
    }
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), tileSpringMs);
    // Starting from the current geometry lets a tile redirected halfway carry on from where it is,
    // without a jump.
    m_move.setStartValue(geometry());
    m_move.setEndValue(frame);
    m_move.setEasingCurve(timing.curve);
    m_move.setDuration(timing.ms);
    m_move.start();
}

// Plays the arrival backwards from where it stands, so a tile only half arrived goes from 0.5 to
// 0. The end of m_leave then hides and deletes it. A second call returns at once, so the fade does
// not start over.
void OverviewTile::leave()
{
    if (leaving())
        return;
    // From here on clicks go through to what lies behind, and a move under way stops so that the
    // tile fades in place.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_move.stop();
    setArrivalPose(0.9, 0);
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), tileSpringMs);
    m_leave.setStartValue(m_arrival);
    m_leave.setEndValue(0.0);
    m_leave.setEasingCurve(timing.curve);
    m_leave.setDuration(timing.ms);
    m_leave.start();
}

// An action shrinks its button to 0.92; no action lets the button grow back to 1. With reduced
// motion the target is 1 both ways, so nothing moves.
void OverviewTile::press(std::optional<Action> action)
{
    // Kept on release, because paintActions still has to know which button is growing back.
    if (action)
        m_pressed = action;
    const qreal target = action ? (Motion::reduced() ? 1.0 : 0.92) : 1.0;
    m_press.stop();
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    if (Motion::reduced() || target == m_pressScale) {
        m_pressScale = target;
        update();
        return;
    }
    // Goes from the present scale, so a quick release turns the button around midway.
    m_press.setStartValue(m_pressScale);
    m_press.setEndValue(target);
    m_press.setEasingCurve(timing.curve);
    m_press.setDuration(timing.ms);
    m_press.start();
}

void OverviewTile::show(const Agent &agent, const TileState &state)
{
    // Returns before touching the tooltip or repainting when none of these values differ. A value
    // added to TileState needs its own comparison here, or a change in it alone would not reach
    // the screen.
    if (agent == m_agent && state.marked == m_state.marked && state.unseen == m_state.unseen
        && state.since == m_state.since && state.took == m_state.took && state.project == m_state.project
        && state.cause == m_state.cause)
        return;
    m_agent = agent;
    m_state = state;
    // A mark brings up the button bar just as hovering does, so a changed mark has to set it going
    // here, after m_state is stored.
    followBar();
    setToolTip(tr("Abrir %1 a toda la ventana").arg(Names::inLine(agent.shownName())));
    setAccessibleName(agent.shownName());
    updateWithGlow();
}

void OverviewTile::setArrival(qreal progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_arrival)
        return;
    m_arrival = progress;
    updateWithGlow();
}

void OverviewTile::updateWithGlow()
{
    // A widget cannot paint beyond its own rectangle, so the parent is asked to repaint a margin
    // of 30 around the tile, 40 below it.
    update();
    if (parentWidget())
        parentWidget()->update(geometry().adjusted(-30, -30, 30, 40));
}

qreal OverviewTile::scaleFor(qreal width)
{
    // A width of 340 is scale 1. The scale stays at 0.9 from 306 down and at 1.2 from 408 up.
    return std::clamp(width / 340.0, 0.9, 1.2);
}

bool OverviewTile::fresh() const
{
    return StatusLook::isFresh(m_agent, m_state.unseen);
}

bool OverviewTile::reviewed() const
{
    return StatusLook::isReviewed(m_agent, m_state.unseen);
}

bool OverviewTile::ticksEverySecond() const
{
    // paintStatus reads the clock when it paints, so the elapsed time of a working tile stands
    // still unless the tile is repainted regularly.
    return m_agent.status == Status::working && m_state.since.has_value();
}

QColor OverviewTile::ringColor() const
{
    const bool dark = isDark(this);
    // The first match wins: the mark covers the needsYou and fresh colours, and needsYou comes
    // before fresh. glows keeps the same order for those two but takes no notice of the mark.
    if (m_state.marked)
        return tones(AccentState::shared().accent()).c500;
    if (m_agent.status == Status::needsYou)
        return Theme::luceroRing.resolve(dark);
    if (fresh())
        return Theme::freshRing.resolve(dark);
    if (m_agent.kind == Agent::Kind::shell)
        return QColor(255, 255, 255, 26);
    return BUI::lineStrong.resolve(dark);
}

QList<std::pair<OverviewTile::Action, QRectF>> OverviewTile::actionRects() const
{
    // These rectangles are the ones that take hover and clicks. paintActions uses buttonRects
    // instead, so a bar on its way out is still drawn but no longer answers.
    if (!m_hovering && !m_state.marked)
        return {};
    return buttonRects();
}

QList<std::pair<OverviewTile::Action, QRectF>> OverviewTile::buttonRects() const
{
    // Three 28-pt buttons 2 apart, a 7-pt separator before the last, 3 of padding, 10 in.
    const qreal barWidth = 3 + button + 2 + button + 2 + 7 + 2 + button + 3;
    // At a width of 340 the bar is 103 wide and spans 227 to 330, with buttons starting at 230,
    // 260 and 299.
    const qreal left = width() - 10 - barWidth + 3;
    const qreal top = height() - 10 - 3 - button;
    // paintActions relies on this order: it takes the first and last for the ends of the bar and
    // the second for the separator.
    return {{Action::locate, QRectF(left, top, button, button)},
            {Action::open, QRectF(left + button + 2, top, button, button)},
            {Action::remove, QRectF(left + 2 * (button + 2) + 9, top, button, button)}};
}

void OverviewTile::paintEvent(QPaintEvent *)
{
    if (m_arrival <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_arrival < 1) {
        painter.setOpacity(m_arrival);
        if (!Motion::reduced()) {
            // With a starting scale of 0.9 and m_arrival at 0.5 the scale is 0.95, taken about the
            // tile's centre. Reduced motion skips this and leaves only the fade.
            const qreal scale = m_arrivalScale + (1 - m_arrivalScale) * m_arrival;
            painter.translate(width() / 2.0, height() / 2.0 + m_arrivalDrop * (1 - m_arrival));
            painter.scale(scale, scale);
            painter.translate(-width() / 2.0, -height() / 2.0);
        }
    }
    const bool terminal = m_agent.kind == Agent::Kind::shell;
    const QRectF shape = QRectF(rect());
    const QPainterPath path = Painting::rounded(shape, radius);
    // A shell tile has the same dark ground in both themes, so the content methods below choose
    // light ink for it even when the window is light.
    painter.fillPath(path, terminal ? Theme::terminal.resolve(true) : BUI::raised.resolve(this));
    painter.save();
    // Keeps the content inside the rounded corners. The clip is lifted again before the ring and
    // the button bar are drawn.
    painter.setClipPath(path);

    const qreal s = scaleFor(width());
    const QRectF content = shape.adjusted(16 * s, 16 * s, -16 * s, -16 * s);
    qreal y = content.top();
    y += paintTop(painter, QRectF(content.left(), y, content.width(), content.height()), s) + 10 * s;
    y += paintStatus(painter, QRectF(content.left(), y, content.width(), 24 * s), s) + 10 * s;
    // The foot hangs from the bottom and the middle text gets what is left. On a tile of 340 by
    // 240 with a top row of 40, the text starts at 100, the foot at 202, and the text has 92. On a
    // low tile this comes to 0 and paintWhat draws nothing.
    const qreal footHeight = 22 * s;
    const QRectF foot(content.left(), content.bottom() - footHeight, content.width(), footHeight);
    paintWhat(painter, QRectF(content.left(), y, content.width(), std::max(0.0, foot.top() - 10 * s - y)), s);
    paintFoot(painter, foot, s);
    painter.restore();

    const bool strong = m_agent.status == Status::needsYou || fresh() || m_state.marked;
    Painting::strokeInside(painter, shape, radius, ringColor(), strong ? 2 : 1);
    paintActions(painter);
}

// Gives the height used, from which paintEvent places the status row: 40 at scale 1 for the face,
// or more when the name lines and the project row are taller together.
qreal OverviewTile::paintTop(QPainter &painter, const QRectF &area, qreal s)
{
    const bool dark = m_agent.kind == Agent::Kind::shell || isDark(this);
    const qreal face = 40 * s;
    const QRectF square(area.left(), area.top(), face, face);
    if (m_agent.kind == Agent::Kind::shell) {
        painter.fillPath(Painting::rounded(square, 10), QColor(255, 255, 255, 20));
        const QPixmap mark = Icons::pixmap(QStringLiteral("terminal"), 18 * s, QColor(255, 255, 255, 170),
                                           devicePixelRatioF());
        const QSizeF size = mark.deviceIndependentSize();
        painter.drawPixmap(QPointF(square.center().x() - size.width() / 2, square.center().y() - size.height() / 2),
                           mark);
    } else {
        AgentFace::paint(painter, square, m_agent, ZozevLevel::bust, false);
    }
    const qreal x = square.right() + 10 * s;
    const QRectF names(x, area.top(), area.right() - x, area.height());
    const QColor primary = dark ? QColor(245, 245, 245) : palette().color(QPalette::WindowText);
    painter.setPen(primary);
    qreal used = drawWrapped(painter, names, m_agent.shownName(),
                             Painting::font(TextSize::titleSmall * s, QFont::DemiBold), 2);
    if (m_state.project) {
        used += 3;
        const QRectF badge(names.left(), names.top() + used, 14, 14);
        ProjectBadge::paint(painter, badge, *m_state.project, m_store.logos.get());
        const QRectF line(badge.right() + 5, badge.top() - 2, names.right() - badge.right() - 5, 18);
        Painting::text(painter, m_state.project->name, Painting::font(TextSize::small * s, QFont::Medium),
                       dark ? QColor(255, 255, 255, 150) : BUI::text2.resolve(false), line.left(), line.center().y(),
                       line.width());
        used += 14;
    }
    return std::max(face, used);
}

qreal OverviewTile::paintStatus(QPainter &painter, const QRectF &area, qreal s)
{
    const bool dark = m_agent.kind == Agent::Kind::shell || isDark(this);
    const bool reviewed = this->reviewed();
    const bool fresh = this->fresh();
    const StatusLook look = StatusLook::of(m_agent.status, fresh, reviewed);
    const QColor color = look.color(dark);
    QString times;
    // The time taken appears only for a ready agent; the time since follows it after a space when
    // both are known.
    if (m_agent.status == Status::ready && m_state.took)
        times = QStringLiteral("· ") + QString::fromStdString(boardkit::NoticeText::duration(*m_state.took));
    if (m_state.since) {
        if (!times.isEmpty())
            times += u' ';
        times += elapsed(m_agent.status, *m_state.since, QDateTime::currentDateTime());
    }
    const QFont labelFont = Painting::font(TextSize::small * s, QFont::DemiBold);
    const QFont timeFont = Painting::font(TextSize::small * s, QFont::Medium);
    const QString &text = look.label;
    const qreal markWidth = 10 * s;
    // Measured ahead of painting, because the capsule goes under the text. At scale 1 a label 60
    // wide and times 40 wide make 9 + 10 + 6 + 60 + 6 + 40 + 9 = 140. The pill stops at the area's
    // width, and the times then get only what remains after the label.
    const qreal width = 9 + markWidth + 6 + QFontMetricsF(labelFont).horizontalAdvance(text)
        + (times.isEmpty() ? 0 : 6 + QFontMetricsF(timeFont).horizontalAdvance(times)) + 9;
    const QRectF pill(area.left(), area.top(), std::min(width, area.width()), 24 * s);
    const QColor primary = dark ? QColor(245, 245, 245) : palette().color(QPalette::WindowText);
    painter.fillPath(Painting::capsule(pill), reviewed ? alpha(primary, 0.07) : alpha(color, 0.13));
    qreal x = pill.left() + 9;
    const QRectF mark(x, pill.top(), markWidth, pill.height());
    if (look.mark != StatusLook::Mark::dot) {
        const QPixmap icon = Icons::pixmap(look.symbol(), 10 * s, color, devicePixelRatioF());
        const QSizeF size = icon.deviceIndependentSize();
        painter.drawPixmap(QPointF(mark.center().x() - size.width() / 2, mark.center().y() - size.height() / 2), icon);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.freshDot ? Theme::freshDot.resolve(dark) : color);
        painter.drawEllipse(QRectF(mark.center().x() - 3.5, mark.center().y() - 3.5, 7, 7));
    }
    x += markWidth + 6;
    painter.setPen(color);
    painter.setFont(labelFont);
    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(text);
    painter.drawText(QRectF(x, pill.top(), labelWidth + 1, pill.height()), Qt::AlignVCenter, text);
    x += labelWidth + 6;
    if (!times.isEmpty()) {
        painter.setPen(alpha(color, 0.75));
        painter.setFont(timeFont);
        painter.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()), Qt::AlignVCenter, times);
    }
    // The badge stands beside the pill, 6 to its right and centred on its height, and is not
    // counted in the width above.
    if (fresh) {
        QFont badge = Painting::font(10.5 * s, QFont::Bold);
        badge.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        drawCapsule(painter, pill.right() + 6, pill.center().y() - 10 * s, 20 * s, 7, tr("NUEVO"), badge,
                    Theme::freshInk.resolve(dark), Theme::freshFill.resolve(dark));
    }
    return pill.height();
}

void OverviewTile::paintWhat(QPainter &painter, const QRectF &area, qreal s)
{
    if (area.height() <= 0)
        return;
    const bool terminal = m_agent.kind == Agent::Kind::shell;
    const bool dark = terminal || isDark(this);
    const QColor primary = dark ? QColor(245, 245, 245) : palette().color(QPalette::WindowText);
    const QFont regular = Painting::font(TextSize::body * s);
    const QFont medium = Painting::font(TextSize::body * s, QFont::Medium);
    const bool busy = m_agent.status == Status::starting || m_agent.status == Status::working;
    // The order of the branches matters. A pending permission comes before everything else, shells
    // included. Next are agents neither starting nor working, with their error, last message or
    // placeholder; then shells, whatever their status; and last the busy agents with their work
    // phrase.
    if (m_agent.permissions && !m_agent.permissions->isEmpty()) {
        painter.setPen(Theme::lucero.resolve(dark));
        drawWrapped(painter, area, m_agent.permissions->first().summary(), medium, 0);
    } else if (!busy && !terminal) {
        if (m_agent.status == Status::error) {
            painter.setPen(alpha(primary, 0.78));
            drawWrapped(painter, area, m_state.cause, regular, 0, 2);
        } else if (const std::optional<QString> said = m_agent.said(320)) {
            painter.setPen(alpha(primary, reviewed() ? 0.6 : 0.78));
            drawWrapped(painter, area, *said, regular, 0, 2);
        } else {
            painter.setPen(BUI::text3.resolve(dark));
            drawWrapped(painter, area, tr("Todavía sin mensajes"), regular, 1);
        }
    } else if (terminal) {
        QString folder = m_agent.cwd;
        const QString home = QDir::homePath();
        // A home of "/" would turn each slash of the path into "~". With a home of /home/u, the
        // folder /home/u/src shows as ~/src.
        if (!home.isEmpty() && home != u"/")
            folder.replace(home, QStringLiteral("~"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(int(std::round(12 * s)));
        painter.setFont(mono);
        painter.setPen(QColor(255, 255, 255, 150));
        // Cut in the middle, so that the start of the path and its last folder both stay readable.
        painter.drawText(QRectF(area.left(), area.top(), area.width(), QFontMetricsF(mono).height()),
                         Qt::AlignLeft | Qt::AlignTop,
                         QFontMetricsF(mono).elidedText(folder, Qt::ElideMiddle, area.width()));
    } else {
        // With a step known, the phrase may fill the area; without one it is a single line in a
        // secondary colour.
        painter.setPen(m_agent.step ? alpha(primary, 0.9) : BUI::text2.resolve(dark));
        drawWrapped(painter, area, m_agent.workPhrase(), medium, m_agent.step ? 0 : 1);
    }
}

void OverviewTile::paintFoot(QPainter &painter, const QRectF &area, qreal s)
{
    const bool dark = m_agent.kind == Agent::Kind::shell || isDark(this);
    const QColor primary = dark ? QColor(245, 245, 245) : palette().color(QPalette::WindowText);
    const QColor ink = BUI::text2.resolve(dark);
    const QColor fill = alpha(primary, 0.07);
    const QFont font = Painting::font(TextSize::micro * s, QFont::Medium);
    // The order of appending decides what survives: chips are placed from the left, and after the
    // first that does not fit the rest are dropped.
    QList<std::pair<QString, QColor>> chips;
    if (m_agent.modelLabel)
        chips.append({*m_agent.modelLabel, ink});
    else if (m_agent.kind == Agent::Kind::cli)
        chips.append({m_agent.cliName(m_store.snapshot.get()), ink});
    if (m_agent.artifactUrl)
        chips.append({QStringLiteral("↗ Artifact"), ink});
    // The chip shows from 60, turns amber at 70 and takes the danger colour at 90. The limits are
    // tested before rounding, so 59.6 gets no chip.
    if (m_agent.contextPct && *m_agent.contextPct >= 60) {
        const double pct = *m_agent.contextPct;
        const QColor tone = pct >= 90 ? Theme::danger.resolve(dark) : pct >= 70 ? Theme::amber.resolve(dark) : ink;
        chips.append({tr("Contexto %1 %").arg(qint64(std::round(pct))), tone});
    }
    if (m_agent.pullRequest)
        chips.append({QStringLiteral("PR #%1").arg(m_agent.pullRequest->number), ink});
    if (m_agent.worktree)
        chips.append({QStringLiteral("⎇ ") + m_agent.worktree->branch, ink});
    qreal x = area.left();
    // The bar of buttons covers the foot's right end while it shows, and until it has gone.
    const qreal right = m_bar <= 0 ? area.right() : width() - 10 - 3 * button - 20;
    const QFontMetricsF metrics(font);
    // At width 340 and scale 1, right is 324, or 226 with the bar showing, just short of the bar's
    // edge at 227. Text 50 wide takes 66 plus a gap of 6, so two such chips bring x from 16 to
    // 160. A third with text 80 wide would reach 256, so beside the bar its text is cut to 50.
    for (const auto &[text, tone] : chips) {
        if (x + metrics.horizontalAdvance(text) + 16 <= right) {
            x += drawCapsule(painter, x, area.top(), area.height(), 8, text, font, tone, fill) + 6;
            continue;
        }
        // The first chip that does not fit is cut short, when a few letters of it would show.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, right - x - 16);
        // The ellipsis counts towards the size, so two letters and an ellipsis are not enough for
        // a chip.
        if (shown.size() > 3)
            drawCapsule(painter, x, area.top(), area.height(), 8, shown, font, tone, fill);
        break;
    }
}

qreal OverviewTile::barScale() const
{
    // The bar grows from 0.9 to 1 as it fades in: halfway it is at 0.95. With reduced motion it
    // only fades.
    return Motion::reduced() ? 1.0 : 0.9 + 0.1 * m_bar;
}

// Sends the bar towards shown or hidden. It reads m_hovering and the mark, so both must be up to
// date before the call.
void OverviewTile::followBar()
{
    const qreal target = m_hovering || m_state.marked ? 1.0 : 0.0;
    const bool running = m_barMotion.state() == QAbstractAnimation::Running;
    // While the animation runs, m_bar is somewhere in between, so its destination is compared; at
    // rest the value itself is. Either way a call that changes nothing does not restart the fade.
    if (running ? m_barMotion.endValue().toReal() == target : m_bar == target)
        return;
    // A bar turned back on its way goes from where it is.
    m_barMotion.stop();
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    m_barMotion.setStartValue(m_bar);
    m_barMotion.setEndValue(target);
    m_barMotion.setEasingCurve(timing.curve);
    m_barMotion.setDuration(timing.ms);
    m_barMotion.start();
}

void OverviewTile::paintActions(QPainter &painter)
{
    if (m_bar <= 0)
        return;
    const QList<std::pair<Action, QRectF>> buttons = buttonRects();
    const bool dark = isDark(this);
    const QRectF bar = buttons.first().second.united(buttons.last().second).adjusted(-3, -3, 3, 3);
    painter.save();
    // Multiplied into the opacity already set, so the bar also fades along with a tile that is
    // arriving or leaving.
    painter.setOpacity(painter.opacity() * m_bar);
    if (const qreal scale = barScale(); scale != 1) {
        // Scaling about the bottom right corner keeps the bar's right and lower edges in place
        // while it grows up and to the left.
        painter.translate(bar.bottomRight());
        painter.scale(scale, scale);
        painter.translate(-bar.bottomRight());
    }
    GlassSurface::paint(painter, Painting::capsule(bar), dark);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor separator = primary;
    separator.setAlphaF(0.14);
    const QRectF between = buttons[1].second;
    painter.fillRect(QRectF(between.right() + 2 + 3, bar.center().y() - 7, 1, 14), separator);
    for (const auto &[action, box] : buttons) {
        const bool hovered = m_hoveredAction == action;
        const bool destructive = action == Action::remove;
        const QColor danger = Theme::danger.resolve(dark);
        painter.save();
        if (m_pressed == action && m_pressScale != 1) {
            painter.translate(box.center());
            painter.scale(m_pressScale, m_pressScale);
            painter.translate(-box.center());
        }
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(destructive ? alpha(danger, 0.14) : alpha(primary, 0.10));
            painter.drawEllipse(box);
        }
        const QString symbol = action == Action::locate ? QStringLiteral("scope")
            : action == Action::open                    ? QStringLiteral("arrow.up.left.and.arrow.down.right")
                                                        : QStringLiteral("trash");
        const QColor tint = destructive ? (hovered ? danger : BUI::text2.resolve(dark)) : primary;
        const QPixmap icon = Icons::pixmap(symbol, 13, tint, devicePixelRatioF());
        const QSizeF size = icon.deviceIndependentSize();
        painter.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), icon);
        painter.restore();
    }
    painter.restore();
}

QList<OverviewTile::Glow> OverviewTile::glows() const
{
    const bool dark = isDark(this);
    const auto tinted = [](QColor color, qreal opacity) {
        color.setAlphaF(color.alphaF() * opacity);
        return color;
    };
    const bool needs = m_agent.status == Status::needsYou;
    QList<Glow> list;
    if (needs)
        list.append({tinted(Theme::luceroRing.resolve(dark), 0.35), 18, 3});
    else if (fresh())
        list.append({tinted(Theme::freshRing.resolve(dark), 0.28), 18, 3});
    else
        list.append({QColor::fromRgbF(0, 0, 0, 0.08), 8, 3});
    // Hovering deepens only a plain tile's shadow; the tinted glows of needsYou and fresh stay as
    // they are.
    if (m_hovering && !needs && !fresh())
        list.append({QColor::fromRgbF(0, 0, 0, 0.16), 18, 8});
    return list;
}

void OverviewTile::setHovering(bool hovering)
{
    m_hovering = hovering;
    // The pointer can go from a button straight out of the tile, with no further move event to
    // clear the highlight.
    if (!hovering)
        m_hoveredAction.reset();
    followBar();
    updateWithGlow();
}

void OverviewTile::enterEvent(QEnterEvent *)
{
    setHovering(true);
}

void OverviewTile::leaveEvent(QEvent *)
{
    setHovering(false);
}

void OverviewTile::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<Action> over;
    for (const auto &[action, box] : actionRects())
        if (box.contains(event->position()))
            over = action;
    // The tooltip and the repaint are needed only when the pointer crosses into or out of a
    // button, not at each move.
    if (over != m_hoveredAction) {
        m_hoveredAction = over;
        // Indexed by the number of the Action, so the labels have to stand in the order of the
        // enum.
        static const QString labels[] = {tr("Ver en el tablero"), tr("Llenar la ventana"), tr("Eliminar…")};
        setToolTip(over ? labels[int(*over)]
                        : tr("Abrir %1 a toda la ventana").arg(Names::inLine(m_agent.shownName())));
        update();
    }
}

void OverviewTile::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuWanted(event->globalPos());
}

void OverviewTile::mousePressEvent(QMouseEvent *event)
{
    // Accepted whichever mouse button it is, so the press does not travel on to the parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // This only shrinks the button under the pointer; nothing is triggered before the release.
    for (const auto &[action, box] : actionRects())
        if (box.contains(event->position()))
            press(action);
}

void OverviewTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Comes before the position is checked, so a button that was pressed and then dragged away
    // from still grows back.
    if (event->button() == Qt::LeftButton && m_pressed)
        press(std::nullopt);
    // Qt sends the release to the widget where the press began, even when the pointer has left it,
    // so letting go outside the tile cancels.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // A hit on a button has to return here, or the tile would also ask to open the agent below.
    for (const auto &[action, box] : actionRects())
        if (box.contains(event->position())) {
            emit triggered(action);
            return;
        }
    emit triggered(Action::open);
}

} // namespace corvane
