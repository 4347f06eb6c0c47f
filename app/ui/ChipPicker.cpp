/*
 * Draws a push button as a chip and gives it a menu of checkable options. The setters for mark,
 * options and selection return early when nothing changed; otherwise they store the value, ask the
 * layout for a new size and repaint. Picking from the menu only emits chosen: the label follows
 * m_selection, which changes nowhere but in setSelection, so the owner has to pass the choice
 * back. The size hints and paintEvent add up the same paddings, mark, label and chevron, so a
 * change to one of these sums belongs in the others too.
 */
#include "ui/ChipPicker.h"

#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/HoverFill.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/ProviderLogo.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace corvane {

namespace {

constexpr qreal side = 11;
constexpr qreal gap = 6;
constexpr qreal chevron = 8;
constexpr qreal logoSize = 12;
constexpr qreal cliSize = 14;
constexpr qreal symbolSize = 11;
// What a chip that gives way keeps of its label: 9 characters and "…".
constexpr int leastCharacters = 10;

QFont labelFont()
{
    return Painting::font(TextSize::small, QFont::Medium);
}

} // namespace

ChipPicker::ChipPicker(QString symbol, bool quiet, std::optional<int> longest, QWidget *parent)
    : QPushButton(parent)
    , m_symbol(std::move(symbol))
    , m_quiet(quiet)
    , m_longest(longest)
    , m_group(new QActionGroup(this))
    , m_fill(new HoverFill(this, Painting::capsule, quiet ? std::nullopt : std::optional(BUI::soft),
                           quiet ? BUI::soft : BUI::softHover))
{
    setFont(labelFont());
    // A click picks without taking the keyboard from the field being typed in: what is typed
    // after a pick goes on there. Tab still reaches the chip.
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShape(this, {FocusMark::capsule, {}});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Return in a sheet is its main action's, never a chip's that once had focus.
    setAutoDefault(false);
    HandCursor::install(this);
    m_group->setExclusive(true);
    setMenu(new QMenu(this));
}

// The marks differ in width (12 for a logo, 14 for a tool, 11 for a symbol), so a new mark can
// change the size hint as well as the picture.
void ChipPicker::setLogo(std::optional<Agent::Kind> kind)
{
    if (m_logo == kind)
        return;
    m_logo = kind;
    updateGeometry();
    update();
}

void ChipPicker::setCli(std::optional<QString> id)
{
    if (m_cli == id)
        return;
    m_cli = std::move(id);
    updateGeometry();
    update();
}

void ChipPicker::setOptions(std::vector<ChoiceOption> options)
{
    if (options == m_options)
        return;
    m_options = std::move(options);
    QMenu *list = menu();
    // actions() returns its own list, so removing inside the loop is fine. The group has to be
    // empty before the new actions go in, because markCurrent matches its positions to those in
    // m_options.
    for (QAction *action : m_group->actions())
        m_group->removeAction(action);
    list->clear();
    for (const ChoiceOption &option : m_options) {
        QAction *action = list->addAction(Labels::menuText(option.label));
        action->setCheckable(true);
        m_group->addAction(action);
        // The id is copied into the connection, so it does not depend on m_options, which a later
        // call replaces.
        connect(action, &QAction::triggered, this, [this, id = option.value.toString()] { emit chosen(id); });
    }
    markCurrent();
    updateGeometry();
    update();
}

void ChipPicker::setSelection(const QString &id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    markCurrent();
    updateGeometry();
    update();
}

void ChipPicker::markCurrent()
{
    const QList<QAction *> actions = m_group->actions();
    // With -1 for no match every action ends up unchecked; when two options share a value, only
    // the first is checked. setChecked emits toggled and not triggered, so this never passes for a
    // pick by the user.
    const int current = firstMatching(m_options, m_selection);
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == current);
}

QString ChipPicker::shown(const std::vector<ChoiceOption> &options, const QString &selection,
                          std::optional<int> longest)
{
    if (options.empty())
        return {};
    // No match gives -1, which is raised to 0 for the first label. The empty case has to return
    // before this, as there would be no element 0 to read.
    const int index = firstMatching(options, selection);
    const QString label = options[std::max(index, 0)].label;
    return longest ? Labels::leading(label, *longest) : label;
}

// The order of these tests must stay that of paintEvent, or the chip would reserve the width of
// one mark and draw another.
qreal ChipPicker::markWidth() const
{
    if (m_logo)
        return logoSize;
    if (m_cli)
        return cliSize;
    return symbolSize;
}

void ChipPicker::setGivesWay(bool givesWay)
{
    m_givesWay = givesWay;
    // Maximum lets a layout shrink the chip below its size hint, down to minimumSizeHint, but not
    // stretch it; Fixed holds it at the hint.
    setSizePolicy(givesWay ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize ChipPicker::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (!m_givesWay || shown().isEmpty())
        return whole;
    // The first 9 characters and the ellipsis stay, enough to tell the choice apart; a label
    // no longer than that stays whole.
    const qreal least = 2 * side + markWidth() + gap + chevron + gap
        + QFontMetricsF(font()).horizontalAdvance(shown(m_options, m_selection, leastCharacters));
    // The whole width can be the smaller one, when m_longest already cuts the label below 10
    // characters; the minimum must not exceed the size hint.
    return QSize(std::min(whole.width(), qCeil(least)), whole.height());
}

QSize ChipPicker::sizeHint() const
{
    const QString text = shown();
    // With a symbol and no label this is 22 + 11 + 6 + 8 = 47. A label 50.4 wide adds itself and
    // one more gap, 103.4 in all, rounded up to 104.
    qreal width = 2 * side + markWidth() + gap + chevron;
    if (!text.isEmpty())
        width += QFontMetricsF(font()).horizontalAdvance(text) + gap;
    return QSize(qCeil(width), 28);
}

void ChipPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Painting::enabledOpacity(this));
    m_fill->paint(painter);
    const qreal middle = height() / 2.0;
    qreal x = side;
    const qreal mark = markWidth();
    const QRectF markRect(x, middle - mark / 2, mark, mark);
    if (m_logo)
        ProviderLogo::paint(painter, markRect, *m_logo == Agent::Kind::codex, true,
                            palette().color(QPalette::WindowText));
    else if (m_cli)
        CliLogo::paint(painter, markRect, *m_cli, this);
    else
        painter.drawPixmap(markRect.topLeft(),
                           Icons::pixmap(m_symbol, symbolSize, BUI::text2.resolve(this), devicePixelRatioF()));
    x += mark + gap;

    const QFontMetricsF metrics(font());
    // The room left once the mark, chevron, gap and end padding are taken off. At the full width
    // of 104 from the sizeHint example, x is 28 and 51 remain for the 50.4 of the label, so
    // rounding up there keeps it whole here.
    const QString text = Painting::oneLine(shown(), font(), width() - x - gap - chevron - side);
    if (!text.isEmpty()) {
        const qreal textWidth = metrics.horizontalAdvance(text);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         text);
        x += textWidth + gap;
    }
    // The chevron follows the text actually drawn, not the right edge, so it stays one gap behind
    // a shortened label.
    painter.drawPixmap(
        QPointF(x, middle - chevron / 2),
        Icons::pixmap(QStringLiteral("chevron.down"), chevron, BUI::text3.resolve(this), devicePixelRatioF()));
}

} // namespace corvane
