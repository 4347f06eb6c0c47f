/*
 * Lays out and paints the header as one row in two passes. paint first collects the parts in order
 * as items, each with a natural width, a smallest width and a drawing callback, then fits those
 * widths between the left margin and the state pill, and only then runs the callbacks with their
 * final slots. The pill is measured before the row is fitted, because the row gets what the pill
 * and the reserved end leave over, and it is drawn after the row. The callbacks also note the
 * name, title and parent areas, which go into the model once everything is drawn.
 */
#include "card/NodeHeader.h"

#include "card/NodeModel.h"
#include "mascot/AgentFace.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/ProviderLogo.h"
#include "ui/StatusLook.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

constexpr double kHeight = 46;
constexpr double kGap = 8;

// One item of the row: its natural width, how far it may shrink, and how it draws itself
// into the width it got.
struct Item {
    // Never less than the minimum; where the two are equal, the part does not shrink.
    double natural = 0;
    double minimum = 0;
    // Runs after the widths are settled, with a slot as high as the whole header, so the callback
    // centres its drawing vertically itself.
    std::function<void(QPainter &, const QRectF &)> draw;
    QString tooltip{};
};

void symbol(QPainter &painter, const QString &name, const QPointF &topLeft, qreal size, const QColor &color)
{
    // Icons are rendered at twice the painter's current scale and at least at 2: a scale of 1.5
    // asks for 3, and one of 0.4 asks for 2 rather than 0.8.
    const qreal ratio = std::max<qreal>(2, painter.deviceTransform().m11() * 2);
    painter.drawPixmap(QRectF(topLeft, QSizeF(size, size)), Icons::pixmap(name, size, color, ratio), QRectF());
}

void text(QPainter &painter, const QRectF &rect, const QString &content, const QFont &font, const QColor &color,
          Qt::TextElideMode elide = Qt::ElideRight)
{
    painter.setFont(font);
    painter.setPen(color);
    // Half a point of slack keeps a text whose slot was measured to fit it from being cut over a
    // rounding difference.
    const QString shown = Painting::elided(content, font, rect.width() + 0.5, elide);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

double textWidth(const QString &content, const QFont &font)
{
    // Rounded up to a whole point, so a slot built from this width is not narrower than its text.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(content));
}

} // namespace

QString NodeHeader::parentLabel(const QString &parentName)
{
    return parentName.size() > 22 ? parentName.left(21) + QStringLiteral("…") : parentName;
}

// The first state that applies wins: an agent that waits or has failed says so even when its
// result is also unseen, and a usage limit counts only while the agent is ready.
NodeHeader::Pill NodeHeader::pill(const NodeModel &model)
{
    const Agent &agent = model.agent();
    if (agent.status == Status::needsYou || agent.status == Status::error)
        return {Pill::Kind::attention, StatusLook::of(agent.status).label, {}};
    if (agent.status == Status::ready && agent.atLimit.value_or(false)) {
        // Without a known reset time the pill falls back to the agent's general state label.
        const std::optional<QString> reset = agent.limitResetText();
        return {Pill::Kind::limit, reset ? tr("Sigue a las ") + *reset : agent.stateLabel(),
                tr("Llegó al límite de uso. Sigue solo cuando se renueve; detenerlo cancela la espera.")};
    }
    // On a narrow card the text is empty, which paint turns into a bare dot; the tooltip still
    // explains it.
    if (model.fresh())
        return {Pill::Kind::fresh, model.narrow() ? QString() : tr("Resultado nuevo"),
                tr("Terminó mientras veías otra cosa")};
    return {};
}

QList<NodeHeader::Tip> NodeHeader::paint(QPainter &painter, NodeModel &model, double width, const Look &look)
{
    const Agent &agent = model.agent();
    const bool narrow = model.narrow();
    const bool shell = agent.kind == Agent::Kind::shell;
    const QColor primary = look.dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1D, 0x1D, 0x1F);
    const QColor secondary = Painting::withAlpha(primary, 0.6);
    const QColor tertiary = Painting::withAlpha(primary, 0.32);
    const QColor chipFill = Painting::withAlpha(primary, 0.07);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The callbacks capture this function's locals by reference, which works because they all run
    // before paint returns. Fonts and strings declared inside an if block are captured by value,
    // because they are gone by the time the row is drawn.
    QList<Item> items;
    // Face or terminal mark.
    if (shell) {
        items.append({11, 11, [&](QPainter &p, const QRectF &r) {
                          symbol(p, QStringLiteral("apple.terminal"), QPointF(r.x(), r.center().y() - 5.5), 11,
                                 secondary);
                      }});
    } else {
        items.append({24, 24,
                      [&](QPainter &p, const QRectF &r) {
                          AgentFace::paint(p, QRectF(r.x(), r.center().y() - 12, 24, 24), agent, ZozevLevel::chip,
                                           true);
                      },
                      tr("Personalizar su Zozev")});
    }
    // Project chip.
    const std::optional<Project> &project = model.project();
    std::optional<std::size_t> projectIndex;
    if (project && !narrow) {
        projectIndex = items.size();
        const QFont font = Painting::font(12, QFont::Medium);
        // Padding, badge, gap and padding make 29 points plus the name; the smallest width is 24,
        // just the badge with its padding.
        items.append({3 + 14 + 5 + textWidth(project->name, font) + 7, 3 + 14 + 7,
                      [&, font](QPainter &p, const QRectF &r) {
                          const QRectF chip(r.x(), r.center().y() - 10, r.width(), 20);
                          Painting::fillCapsule(p, chip, chipFill);
                          // An empty map for when the caller gave no logos. Both arms of the
                          // choice below are const lvalues of one type, so the caller's map is
                          // passed on without a copy.
                          const QHash<QString, QImage> none;
                          ProjectBadge::paint(p, QRectF(chip.x() + 3, chip.y() + 3, 14, 14), *project,
                                              look.logos ? *look.logos : none);
                          text(p, chip.adjusted(3 + 14 + 5, 0, -7, 0), project->name, font, secondary);
                      },
                      project->path});
    }
    // Name row.
    const bool deep = isDeep(agent.kind);
    const QFont nameFont = Painting::font(14, QFont::DemiBold);
    const QString name = agent.shownName();
    // A 3-point gap and a 9-point icon. It is part of both the natural and the smallest width, so
    // shortening the name leaves the chevron its place.
    const double chevron = deep ? 3 + 9 : 0;
    QRectF nameArea;
    QRectF titleArea;
    const std::size_t nameIndex = items.size();
    // A name 150 points wide may shrink to 40, while one of 30 stays at 30.
    items.append({textWidth(name, nameFont) + chevron, std::min(40.0, textWidth(name, nameFont)) + chevron,
                  [&](QPainter &p, const QRectF &r) {
                      const double nameWidth = std::min(textWidth(name, nameFont), r.width() - chevron);
                      // The areas follow the text that fits, not the slot, and are noted even
                      // while renaming, when only the drawing is skipped, because the rename field
                      // still needs them.
                      nameArea = QRectF(r.x(), r.center().y() - 9, nameWidth, 18);
                      titleArea = QRectF(r.x(), r.center().y() - 9, nameWidth + chevron, 18);
                      if (model.renaming())
                          return;
                      text(p, nameArea, name, nameFont, primary);
                      if (deep)
                          symbol(p, QStringLiteral("chevron.down"), QPointF(nameArea.right() + 3, r.center().y() - 4.5),
                                 9, tertiary);
                  },
                  deep ? tr("Clic para cambiar de conversación, doble clic para renombrar")
                      : agent.kind == Agent::Kind::cli ? tr("Doble clic para renombrar")
                                                       : QString()});
    // Parent link.
    QRectF parentArea;
    // Set by the callback alone, so a link left out of a tight row reports no area.
    bool parentShown = false;
    if (model.parentName() && !narrow) {
        const QFont font = Painting::font(11, QFont::Medium);
        const QString shownParent = tr("Lo creó ") + parentLabel(*model.parentName());
        // Padding, icon, gap, text and padding. The callback insets the text by the same 20 points
        // on the left and 7 on the right, so the two must change together.
        const double w = 7 + 9 + 4 + textWidth(shownParent, font) + 7;
        items.append({w, w,
                      [&, font, shownParent](QPainter &p, const QRectF &r) {
                          parentShown = true;
                          parentArea = QRectF(r.x(), r.center().y() - 9, r.width(), 18);
                          Painting::fillCapsule(p, parentArea, chipFill);
                          symbol(p, QStringLiteral("arrow.turn.down.right"), QPointF(r.x() + 7, r.center().y() - 4.5),
                                 9, secondary);
                          text(p, parentArea.adjusted(7 + 9 + 4, 0, -7, 0), shownParent, font, secondary);
                      },
                      tr("Ir a ") + *model.parentName()});
    }
    // The program of a cli agent.
    if (agent.kind == Agent::Kind::cli && !narrow) {
        const QFont font = Painting::font(11, QFont::Medium);
        const double w = 7 + 12 + 4 + textWidth(look.cliName, font) + 7;
        items.append({w, w,
                      [&, font](QPainter &p, const QRectF &r) {
                          const QRectF chip(r.x(), r.center().y() - 9, r.width(), 18);
                          Painting::fillCapsule(p, chip, chipFill);
                          // The program's own mark; one without a record of its program is "custom".
                          const qreal ratio = std::max<qreal>(2, p.deviceTransform().m11() * 2);
                          CliLogo::paint(p, QRectF(r.x() + 7, r.center().y() - 6, 12, 12),
                                         agent.cli ? agent.cli->id : QStringLiteral("custom"), secondary, ratio);
                          text(p, chip.adjusted(7 + 12 + 4, 0, -7, 0), look.cliName, font, secondary);
                      },
                      tr("Corre en su terminal. Corvane ve si trabaja o te espera por lo que muestra; no lleva su "
                         "cuenta, su modelo ni sus límites.")});
    }
    // Role.
    if (const std::optional<QString> shownRole = agent.shownRole(); shownRole && !narrow) {
        const QFont font = Painting::font(11, QFont::Medium);
        const QString role = *shownRole;
        const double w = 7 + textWidth(role, font) + 7;
        items.append({w, w,
                      [&, font, role](QPainter &p, const QRectF &r) {
                          const QRectF chip(r.x(), r.center().y() - 9, r.width(), 18);
                          Painting::fillCapsule(p, chip, chipFill);
                          text(p, chip.adjusted(7, 0, -7, 0), role, font, secondary);
                      },
                      tr("Su rol")});
    }
    // Branch.
    const std::optional<QString> branch = model.branch();
    std::optional<std::size_t> branchIndex;
    if (branch && !narrow) {
        // This part may still be dropped, so the index is compared with the list's size before it
        // is used.
        branchIndex = items.size();
        const QFont font = Painting::font(12);
        const QString shownBranch = *branch;
        // At least 64 points; a shorter branch gives the empty part of them up before the name is cut.
        const double content = 10 + 4 + textWidth(shownBranch, font);
        // A content of 50 points asks for 64 and may shrink to 50; one of 120 asks for 120 and may
        // shrink to 64.
        items.append({std::max(64.0, content), std::min(64.0, content),
                      [&, font, shownBranch](QPainter &p, const QRectF &r) {
                          symbol(p, QStringLiteral("arrow.triangle.branch"), QPointF(r.x(), r.center().y() - 5), 10,
                                 secondary);
                          // Cut in the middle, so both the start and the end of a long branch name
                          // stay readable.
                          text(p, QRectF(r.x() + 14, r.y(), r.width() - 14, r.height()), shownBranch, font, secondary,
                               Qt::ElideMiddle);
                      },
                      (agent.worktree ? tr("Rama de su copia aislada: ") : tr("Rama actual: ")) + shownBranch});
    }

    // The state pill.
    const Pill statePill = pill(model);
    const StatusLook status = StatusLook::of(agent.status);
    double pillWidth = 0;
    if (statePill.kind != Pill::Kind::none) {
        const QFont font = Painting::font(12, QFont::DemiBold);
        // These sizes mirror the drawing steps further down: inset, mark, 5-point gap, text,
        // inset. A hand with a 60-point text gives 8 + 10 + 5 + 60 + 8 = 91. The bare dot on a
        // narrow card gives 7 + 6 + 7 = 20, the same as the pill's height, so it comes out round.
        const double inset = statePill.kind == Pill::Kind::fresh && narrow ? 7 : 8;
        const double mark = statePill.kind == Pill::Kind::attention && status.mark == StatusLook::Mark::hand ? 10
            : statePill.kind == Pill::Kind::limit                                                            ? 10
                                                                                                             : 6;
        const double textPart = statePill.text.isEmpty() ? 0 : 5 + textWidth(statePill.text, font);
        pillWidth = inset + mark + textPart + inset;
    }

    // Share the width: the project chip gives way first, then the branch, then the name.
    const double leading = shell ? 16 : 12;
    const double reserved = model.reserved();
    // What the items may fill after the left margin, the reserved end, the pill and the spacing
    // are taken off. At width 600 with 80 reserved, no pill and a left margin of 12, that is 600 -
    // 12 - 80 - 6 - 8 = 494; with four items, three gaps of 8 bring it to 470.
    double available = width - leading - reserved - 6 - (pillWidth > 0 ? kGap + pillWidth : 0) - kGap;
    available -= kGap * std::max<qsizetype>(0, items.size() - 1);
    // The chips after the name that do not fit even at their smallest are left out, last first,
    // rather than drawn under the pill.
    double smallest = 0;
    for (const Item &item : items)
        smallest += item.minimum;
    // The face, the project chip and the name always stay. A dropped part also frees the gap
    // before it: with 300 needed, 250 available and a last part of 64, one round leaves 236
    // against 258 and the loop ends.
    while (smallest > available && std::size_t(items.size()) > nameIndex + 1) {
        smallest -= items.back().minimum;
        available += kGap;
        items.removeLast();
    }
    std::vector<double> widths;
    double total = 0;
    for (const Item &item : items) {
        widths.push_back(item.natural);
        total += item.natural;
    }
    std::vector<std::size_t> yielding;
    if (projectIndex)
        yielding.push_back(*projectIndex);
    // Items were removed from the end only, so the indexes of the kept ones still hold, while a
    // dropped branch's index is no longer inside the list.
    if (branchIndex && *branchIndex < std::size_t(items.size()))
        yielding.push_back(*branchIndex);
    yielding.push_back(nameIndex);
    for (std::size_t index : yielding) {
        if (total <= available)
            break;
        // Each part gives what is still missing, but no more than its smallest width allows. With
        // 500 needed and 400 available, a project chip of 100 falls to 24 and gives 76, a branch
        // of 90 gives the other 24, and the name keeps its full width.
        const double give = std::min(total - available, widths[index] - items[index].minimum);
        widths[index] -= std::max(0.0, give);
        total -= std::max(0.0, give);
    }

    // What is still too wide is cut where the row ends.
    const QRectF row(0, 0, leading + available + kGap * std::max<qsizetype>(0, items.size() - 1), kHeight);
    QList<Tip> tips;
    double x = leading;
    // The clip gets its own save, so it is lifted again before the pill, which lies beyond the
    // row's end, is drawn.
    painter.save();
    painter.setClipRect(row);
    for (std::size_t i = 0; i < std::size_t(items.size()); ++i) {
        const QRectF slot(x, 0, std::max(0.0, widths[i]), kHeight);
        items[i].draw(painter, slot);
        // Hover areas reach from 10 to 36 points down and are cut to the row, so a clipped part
        // answers only where it shows and a hidden one adds no tip.
        const QRectF tip = QRectF(slot.x(), 10, slot.width(), 26) & row;
        if (!items[i].tooltip.isEmpty() && !tip.isEmpty())
            tips.append({tip, items[i].tooltip});
        x += widths[i] + kGap;
    }
    painter.restore();

    if (pillWidth > 0) {
        // The pill ends where the reserved part begins.
        const QRectF area(width - reserved - pillWidth, kHeight / 2 - 10, pillWidth, 20);
        const QFont font = Painting::font(12, QFont::DemiBold);
        QColor tone = secondary;
        // Moves along as the left edge of the next thing in the pill, and has to pass through the
        // same steps as the measurement above, or the text would no longer match the pill's width.
        double inset = 8;
        if (statePill.kind == Pill::Kind::attention) {
            tone = status.color(look.dark);
            Painting::fillCapsule(painter, area, Painting::withAlpha(tone, 0.12));
            Painting::strokeInside(painter, area, area.height() / 2, Painting::withAlpha(tone, 0.25), 0.5);
            if (status.mark == StatusLook::Mark::hand) {
                symbol(painter, status.symbol(), QPointF(area.x() + inset, area.center().y() - 5), 10, tone);
                inset += 10;
            } else {
                Painting::fillCapsule(painter, QRectF(area.x() + inset, area.center().y() - 3, 6, 6), tone);
                inset += 6;
            }
        } else if (statePill.kind == Pill::Kind::limit) {
            Painting::strokeInside(painter, area, area.height() / 2, Painting::withAlpha(secondary, 0.3), 0.5);
            symbol(painter, QStringLiteral("clock"), QPointF(area.x() + inset, area.center().y() - 5), 10, secondary);
            inset += 10;
        } else {
            tone = Theme::fresh.resolve(look.dark);
            inset = narrow ? 7 : 8;
            Painting::fillCapsule(painter, area, Painting::withAlpha(tone, 0.12));
            Painting::fillCapsule(painter, QRectF(area.x() + inset, area.center().y() - 3, 6, 6),
                                  Theme::freshDot.resolve(look.dark));
            inset += 6;
        }
        if (!statePill.text.isEmpty())
            text(painter, QRectF(area.x() + inset + 5, area.y(), area.width() - inset - 5, area.height()),
                 statePill.text, font, tone);
        if (!statePill.tooltip.isEmpty())
            tips.append({area, statePill.tooltip});
    }

    // The hairline under the strip.
    painter.fillRect(QRectF(0, kHeight - 1, width, 1), Painting::withAlpha(primary, 0.08));
    painter.restore();

    // Written only now, because the row's callbacks fill these areas in; before that they are null
    // rectangles.
    model.setNameFrame(nameArea);
    model.setTitleFrame(titleArea);
    if (parentShown)
        model.setParentFrame(parentArea);
    return tips;
}

} // namespace corvane
