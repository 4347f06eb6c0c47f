/*
 * Paints a card's ground and, when the card is far, a scaled summary of its agent on top. paint
 * picks one of three layouts, resting, tiny or full, and works in enlarged units that the painter
 * scales back to the card. The full layout grows from both ends: title and pill row from the top,
 * facts and buttons from the bottom, and the message takes what is left between them. Wrapped
 * texts are kept in one cache shared by all cards. showsTime and refreshMs tell whether a running
 * time is on view and how often it needs a repaint.
 */
#include "card/NodeSummary.h"

#include "card/CardGeometry.h"
#include "card/FarAction.h"
#include "card/NodeModel.h"
#include "card/StatusSummary.h"
#include "mascot/AgentFace.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/StatusLook.h"
#include "ui/Theme.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

struct Palette {
    QColor primary;
    QColor secondary;
};

// A look's colour on the card: its own grey, and the accent the card's painting read.
QColor toneColor(const StatusLook &look, const NodeSummary::Context &context, const Palette &palette)
{
    if (look.tone == StatusLook::Tone::accent)
        return context.accentInk;
    return look.color(context.dark, palette.secondary);
}

void symbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color)
{
    // The device transform includes the summary's own scale, so the icon is rendered for the size
    // it has on screen, at double resolution and never below 2.
    const qreal ratio = std::max<qreal>(2, painter.deviceTransform().m11() * 2);
    painter.drawPixmap(box, Icons::pixmap(name, box.height(), color, ratio), QRectF());
}

// `text` wrapped into at most `lines` lines of `width`, the last one elided. Kept by what
// decides it: the summaries of a far board show the same texts again at every repaint, and
// laying them out is most of their cost.
QStringList wrapped(const QString &text, const QFont &font, double width, int lines, Qt::TextElideMode elide)
{
    // Each entry costs 1, so at most 512 texts are held and the least recently used go first. The
    // cache has no lock, so calls must stay on one thread.
    static QCache<QString, QStringList> kept(512);
    // The text is appended after the arg calls, so a "%1" inside it is not taken for a
    // placeholder, and it comes last, so a "|" in it cannot be mistaken for the end of another
    // field.
    const QString key = QStringLiteral("%1|%2|%3|%4|").arg(font.key()).arg(width).arg(lines).arg(int(elide)) + text;
    if (const QStringList *rows = kept.object(key))
        return *rows;
    const QStringList rows = Painting::wrapped(text, font, width, lines, elide);
    // The cache owns the new list and may delete it on a later insert, which is why callers get a
    // list of their own and not a pointer into the cache.
    kept.insert(key, new QStringList(rows));
    return rows;
}

// Wraps `text` into at most `lines` lines of `width`, the last one elided; gives the height used.
double paragraph(QPainter &painter, const QRectF &area, const QString &text, const QFont &font, const QColor &color,
                 int lines, Qt::TextElideMode elide = Qt::ElideRight)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // The area's height can lower the number of lines but not below one: with a line spacing of
    // 30, a height of 100 fits 3 lines, so a limit of 2 stays 2, while a height of 20 still gives
    // 1.
    const int fit = std::max(1, std::min(lines, int(area.height() / metrics.lineSpacing())));
    double y = area.y();
    for (const QString &row : wrapped(text, font, area.width(), fit, elide)) {
        // Drawing at a point places the baseline there, so the ascent is added to put the top of
        // the line at y.
        painter.drawText(QPointF(area.x(), y + metrics.ascent()), row);
        y += metrics.lineSpacing();
    }
    return y - area.y();
}

void face(QPainter &painter, const Agent &agent, const QRectF &box, const Palette &palette)
{
    if (agent.kind == Agent::Kind::shell) {
        // A shell has no face; its icon takes 55 percent of the box and is centred, so a box of 64
        // holds one of about 35.
        const qreal side = 0.55 * box.width();
        symbol(painter, QStringLiteral("apple.terminal"),
               QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), palette.secondary);
        return;
    }
    AgentFace::paint(painter, box, agent, ZozevLevel::full, false);
}

double width(const QString &text, const QFont &font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

} // namespace

bool NodeSummary::showsTime(const NodeModel &model, bool sinceKnown)
{
    // Matches the layouts in paint: only the full one, for a far card that is neither resting nor
    // tiny, draws the elapsed time.
    return sinceKnown && model.far() && !model.tiny() && !model.resting();
}

int NodeSummary::refreshMs(const NodeModel &model, bool sinceKnown)
{
    const Status status = model.agent().status;
    // Once a second while the agent is working or starting and the start is known; otherwise every
    // 30 seconds.
    return sinceKnown && (status == Status::working || status == Status::starting) ? 1000 : 30000;
}

void NodeSummary::paint(QPainter &painter, const NodeModel &model, QSizeF card, const Context &context)
{
    const Agent &agent = model.agent();
    const bool fresh = StatusLook::isFresh(agent, model.fresh());
    const bool reviewed = StatusSummary::reviewed(agent, model.fresh());
    const Palette palette{context.dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1D, 0x1D, 0x1F),
                          context.dark ? QColor(0xF2, 0xF2, 0xF4, 150) : QColor(0x1D, 0x1D, 0x1F, 150)};

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), card);
    // A shell gets the terminal ground whatever face its card has.
    const bool terminalGround = model.face() == CardFace::terminal || agent.kind == Agent::Kind::shell;
    painter.setPen(Qt::NoPen);
    painter.setBrush((terminalGround ? Theme::terminal : Theme::tile).resolve(context.dark));
    painter.drawRect(bounds);

    // A near card gets the ground alone, without the fresh ring at the end; the restore here
    // balances the save above.
    if (!model.far()) {
        painter.restore();
        return;
    }

    const double s = CardGeometry::summaryScale(card, model.resting());
    painter.save();
    painter.scale(s, s);
    // The card's size in layout units. At a scale of 0.5, a card 600 points wide is laid out as
    // 1200 units, and a margin of 30 units shows as 15 points.
    const QSizeF space(card.width() / s, card.height() / s);
    const QColor status = toneColor(StatusLook::of(agent.status), context, palette);

    // Tested before tiny, so a card that is both gets the single row of the resting layout.
    if (model.resting()) {
        const QRectF row(14, 14, space.width() - 28, space.height() - 28);
        face(painter, agent, QRectF(row.x(), row.center().y() - 20, 40, 40), palette);
        // The name starts 54 units in: the 40-unit face and a gap of 14.
        paragraph(painter, QRectF(row.x() + 54, row.center().y() - 22, row.width() - 54, 44), agent.shownName(),
                  Painting::font(34, QFont::DemiBold), palette.primary, 1);
    } else if (model.tiny()) {
        const QRectF area(40, 40, space.width() - 80, space.height() - 80);
        const QFont font = Painting::font(64, QFont::DemiBold);
        face(painter, agent, QRectF(area.x(), area.y(), 96, 96), palette);
        const double used = paragraph(
            painter, QRectF(area.x() + 118, area.y(), area.width() - 118, 2 * QFontMetricsF(font).lineSpacing()),
            agent.shownName(), font, palette.primary, 2);
        // The bar goes below whichever is taller, face or name, so a name of one short line leaves
        // it at 96 + 22 and a name 150 units high pushes it down to 150 + 22.
        const double below = area.y() + std::max(96.0, used) + 22;
        Painting::fillCapsule(painter, QRectF(area.x(), below, 180, 16),
                              agent.status == Status::ready ? Theme::ready.resolve(context.dark) : status);
    } else {
        const QRectF area(30, 30, space.width() - 60, space.height() - 60);
        // Title row.
        face(painter, agent, QRectF(area.x(), area.y(), 64, 64), palette);
        const QFont nameFont = Painting::font(40, QFont::DemiBold);
        // The area is two line spacings high, so the name may take two lines; the height really
        // used then decides where the pill row starts.
        const double nameHeight = paragraph(
            painter, QRectF(area.x() + 82, area.y(), area.width() - 82, 2 * QFontMetricsF(nameFont).lineSpacing()),
            agent.shownName(), nameFont, reviewed ? palette.secondary : palette.primary, 2);
        double y = area.y() + std::max(64.0, nameHeight) + 18;

        // Pill row.
        const StatusSummary::Pill pill = StatusSummary::pill(agent, model.fresh(), context.turnTook);
        const StatusLook &look = pill.look;
        const QColor pillColor = toneColor(look, context, palette);
        const QFont labelFont = Painting::font(26, QFont::DemiBold);
        const QFont timeFont = Painting::font(24, QFont::Medium);
        // The turn's time and the time since the last change are each optional; a space joins them
        // only when both are there, and an empty result takes no room in the pill.
        QString times = pill.turn;
        if (context.since) {
            const QString since = elapsed(agent.status, *context.since, context.now);
            times = times.isEmpty() ? since : times + QLatin1Char(' ') + since;
        }
        const double markWidth = look.mark == StatusLook::Mark::dot ? 12 : 20;
        // The sum follows the drawing below step by step. With a dot, a label of 100 and times of
        // 60 it is 18 + 12 + 10 + 100 + 18 = 158, plus 10 + 60 = 228: the label starts at 40, the
        // times at 150, and 18 units remain after them.
        double pillWidth = 18 + markWidth + 10 + width(look.label, labelFont) + 18;
        if (!times.isEmpty())
            pillWidth += 10 + width(times, timeFont);
        double x = area.x();
        const QRectF pillArea(x, y, pillWidth, 46);
        Painting::fillCapsule(painter, pillArea,
                              reviewed ? Painting::withAlpha(palette.primary, 0.07)
                                       : Painting::withAlpha(pillColor, 0.14));
        double cx = x + 18;
        const double mid = pillArea.center().y();
        if (look.mark != StatusLook::Mark::dot)
            symbol(painter, look.symbol(), QRectF(cx, mid - 10, 20, 20), pillColor);
        else
            Painting::fillCapsule(painter, QRectF(cx, mid - 6, 12, 12),
                                  look.freshDot ? Theme::freshDot.resolve(context.dark) : pillColor);
        cx += markWidth + 10;
        painter.setFont(labelFont);
        painter.setPen(pillColor);
        // Two units beyond the measured width keep rounding from clipping the last letter.
        painter.drawText(QRectF(cx, pillArea.y(), width(look.label, labelFont) + 2, 46), Qt::AlignVCenter, look.label);
        cx += width(look.label, labelFont) + 10;
        if (!times.isEmpty()) {
            painter.setFont(timeFont);
            painter.setPen(Painting::withAlpha(pillColor, 0.75));
            painter.drawText(QRectF(cx, pillArea.y(), width(times, timeFont) + 2, 46), Qt::AlignVCenter, times);
        }
        // From here x is where the next chip starts; the badge moves it on only when it is shown,
        // so the role closes up to the pill otherwise.
        x = pillArea.right() + 12;
        if (fresh) {
            const QFont badgeFont = Painting::font(20, QFont::Bold);
            const QString badge = QCoreApplication::translate("NodeSummary", "NUEVO");
            const QRectF badgeArea(x, mid - 19, 14 + width(badge, badgeFont) + 14, 38);
            Painting::fillCapsule(painter, badgeArea, Theme::freshFill.resolve(context.dark));
            QFont tracked = badgeFont;
            // The badge was measured without this spacing; its side padding of 14 absorbs the
            // extra, 3 units for the five letters of NUEVO.
            tracked.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            painter.setFont(tracked);
            painter.setPen(Theme::freshInk.resolve(context.dark));
            painter.drawText(badgeArea, Qt::AlignCenter, badge);
            x = badgeArea.right() + 12;
        }
        if (const std::optional<QString> role = agent.shownRole()) {
            const QFont roleFont = Painting::font(22, QFont::Medium);
            // The role is narrowed to the space left in the row. At 40 units or less, its two
            // paddings of 16 would leave at most 8 for the text, so it is left out.
            const QRectF roleArea(x, mid - 20, std::min(16 + width(*role, roleFont) + 16, area.right() - x), 40);
            if (roleArea.width() > 40) {
                Painting::fillCapsule(painter, roleArea, Painting::withAlpha(palette.primary, 0.07));
                paragraph(painter, roleArea.adjusted(16, 5, -16, 0), *role, roleFont, palette.secondary, 1);
            }
        }
        y = pillArea.bottom() + 18;

        // Foot row and far buttons, from the bottom.
        const QList<FarAction> actions = farActionsOf(agent, model.fresh());
        // The foot is as high as its tallest content: 52 for buttons, 38 for chips alone. The
        // chips are centred on half of that, 26 or 19 above the bottom.
        const double footTop = area.bottom() - (actions.isEmpty() ? 38 : 52);
        double fx = area.x();
        // Buttons are 196 wide with gaps of 12 and end at the right edge, so two of them start 404
        // units before it.
        const double buttonsLeft = actions.isEmpty() ? area.right()
                                                     : area.right() - actions.size() * 196 - (actions.size() - 1) * 12;
        painter.save();
        // Keeps the chips 12 units clear of the buttons even when their shortened texts still do
        // not fit.
        painter.setClipRect(QRectF(area.x(), footTop - 1, buttonsLeft - 12 - area.x(), 54));
        const double footMid = area.bottom() - (actions.isEmpty() ? 19 : 26);
        const std::optional<QString> projectName = model.project() ? std::optional(model.project()->name)
                                                                   : std::nullopt;
        const QList<StatusSummary::Fact> facts = StatusSummary::foot(agent, projectName, context.zones,
                                                                     !actions.isEmpty(), context.cliName);
        // The font and the lead are worked out by the same two helpers when measuring and when
        // drawing, so the widths shared out below match what is drawn.
        const auto fontOf = [](const StatusSummary::Fact &fact) {
            const bool tinted = fact.tint != StatusSummary::Fact::Tint::none;
            return Painting::font(
                21, fact.kind == StatusSummary::Fact::Kind::artifact || tinted ? QFont::DemiBold : QFont::Medium);
        };
        const auto leadOf = [](const StatusSummary::Fact &fact) {
            // Artifacts and projects have a mark before their text: 24 units for it and 8 for the
            // gap.
            const bool marked = fact.kind == StatusSummary::Fact::Kind::artifact
                || fact.kind == StatusSummary::Fact::Kind::project;
            return marked ? 24.0 + 8 : 0.0;
        };
        // The texts give way, each ending in an ellipsis, before a chip runs off the row.
        QList<double> natural;
        // The room for the texts alone. With 496 units before the buttons and three facts, one of
        // them a project: 496 - 12 - 20 for gaps = 464, less 28 of padding for each chip = 380,
        // less the project's lead of 32 = 348.
        double room = buttonsLeft - 12 - area.x() - 10 * std::max<qsizetype>(0, facts.size() - 1);
        for (const StatusSummary::Fact &fact : facts) {
            natural.append(width(fact.text, fontOf(fact)));
            room -= 14 + leadOf(fact) + 14;
        }
        // One width per fact in the same order, since the loop reads both lists by the fact's
        // index.
        const QList<double> given = StatusSummary::footTextWidths(natural, room);
        for (qsizetype i = 0; i < facts.size(); ++i) {
            const StatusSummary::Fact &fact = facts[i];
            const QFont font = fontOf(fact);
            // An artifact keeps the primary ink even if it has a tint; the tint then shows only in
            // other facts.
            const QColor ink = fact.kind == StatusSummary::Fact::Kind::artifact ? palette.primary
                : fact.tint == StatusSummary::Fact::Tint::danger                ? Theme::danger.resolve(context.dark)
                : fact.tint == StatusSummary::Fact::Tint::amber                 ? Theme::amber.resolve(context.dark)
                                                                                : palette.secondary;
            const double lead = leadOf(fact);
            // A text that got its full width skips the eliding, so rounding cannot cut it.
            const QString text = given[i] < natural[i]
                ? QFontMetricsF(font).elidedText(fact.text, Qt::ElideRight, given[i])
                : fact.text;
            const QRectF chip(fx, footMid - 19, 14 + lead + given[i] + 14, 38);
            if (fact.kind == StatusSummary::Fact::Kind::artifact) {
                Painting::strokeInside(painter, chip, 19, Painting::withAlpha(palette.primary, 0.14), 2);
                symbol(painter, QStringLiteral("arrow.up.right.square"), QRectF(chip.x() + 14, footMid - 11, 22, 22),
                       ink);
            } else {
                Painting::fillCapsule(painter, chip, Painting::withAlpha(palette.primary, 0.07));
            }
            if (fact.kind == StatusSummary::Fact::Kind::project && model.project()) {
                const QHash<QString, QImage> none;
                ProjectBadge::paint(painter, QRectF(chip.x() + 14, footMid - 12, 24, 24), *model.project(),
                                    context.logos ? *context.logos : none);
            }
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(chip.adjusted(14 + lead, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            fx = chip.right() + 10;
        }
        // Lifts the clip, which would otherwise hide the buttons.
        painter.restore();

        for (int i = 0; i < actions.size(); ++i) {
            const QRectF button(buttonsLeft + i * (196 + 12), area.bottom() - 52, 196, 52);
            const bool open = actions[i] == FarAction::open;
            const QColor ink = open ? QColor(Qt::white) : palette.primary;
            if (open) {
                Painting::fillCapsule(painter, button, context.accentButton);
            } else {
                Painting::fillCapsule(painter, button, Painting::withAlpha(palette.primary, 0.07));
                Painting::strokeInside(painter, button, 26, Painting::withAlpha(palette.primary, 0.14), 2);
            }
            const QFont font = Painting::font(22, QFont::DemiBold);
            const QString name = title(actions[i]);
            // Icon, gap and name are centred as one block: a name of 81 units makes 110, which
            // starts 43 units into the 196-unit button, with the name 29 further on.
            const double content = 19 + 10 + width(name, font);
            const double left = button.center().x() - content / 2;
            // The inner call is the overload that gives an action's icon name; the outer one draws
            // it.
            symbol(painter, symbol(actions[i]), QRectF(left, button.center().y() - 9.5, 19, 19), ink);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(QRectF(left + 29, button.y(), width(name, font) + 2, 52), Qt::AlignVCenter, name);
        }

        // Message area: what is left between the pill row and the foot.
        const StatusSummary::Message message = StatusSummary::message(agent, context.homePath);
        // From below the pill row to 18 units above the foot. On a low card this can come out
        // negative; it is raised to 0 and the message is skipped.
        const QRectF messageArea(area.x(), y, area.width(), std::max(0.0, footTop - 18 - y));
        if (message.kind != StatusSummary::Message::Kind::none && messageArea.height() > 0) {
            using Kind = StatusSummary::Message::Kind;
            QFont font = Painting::font(
                message.kind == Kind::question || message.kind == Kind::step || message.kind == Kind::thinking ? 28
                                                                                                               : 26,
                message.kind == Kind::question || message.kind == Kind::step || message.kind == Kind::thinking
                    ? QFont::Medium
                    : QFont::Normal);
            // The ink for kinds the switch leaves alone, paler once the result has been reviewed;
            // the cases below replace it outright.
            QColor ink = Painting::withAlpha(palette.primary, reviewed ? 0.6 : 0.78);
            Qt::TextElideMode elide = Qt::ElideRight;
            switch (message.kind) {
            case Kind::question: ink = Theme::lucero.resolve(context.dark); break;
            case Kind::step: ink = Painting::withAlpha(palette.primary, 0.9); break;
            case Kind::thinking: ink = palette.secondary; break;
            case Kind::folder:
                font.setFamily(QStringLiteral("monospace"));
                font.setStyleHint(QFont::Monospace);
                ink = palette.secondary;
                // A path is cut in the middle, which keeps its start and its last folder in view.
                elide = Qt::ElideMiddle;
                break;
            default: break;
            }
            // The message's own line limit applies only as far as the area's height allows that
            // many lines.
            paragraph(painter, messageArea, message.text, font, ink, message.lines, elide);
        }
    }
    // Ends the summary's scaling, so the ring below is 7 card points wide at any scale.
    painter.restore();

    // The fresh ring, in card points.
    if (fresh) {
        // Drawn last and on all three far layouts, so nothing in the summary covers it.
        Painting::strokeInside(painter, bounds, Radius::card, Theme::freshDot.resolve(context.dark), 7);
    }
    painter.restore();
}

} // namespace corvane
