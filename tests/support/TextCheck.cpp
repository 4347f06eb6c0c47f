#include "support/TextCheck.h"

#include "support/PaintedTexts.h"
#include "support/Unmarked.h"
#include "ui/CutLabel.h"
#include "ui/Painting.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

namespace corvane::test {

namespace {

// Letters a cut text keeps beside its "…": with fewer, one name no longer tells from another.
constexpr int fewestLetters = 8;
// Pixels of a glyph run's box that may pass an edge: its advance ends in a little air, and
// its line's ascent and descent reach past the letters most lines hold.
constexpr qreal sideSlack = 1.0;
// Characters from the start of a data text that tell it is shown.
constexpr int dataStart = 12;
// Less than this past an edge is antialiasing, not a cut letter.
constexpr qreal edgeSlack = 0.5;

QString named(const QWidget *widget)
{
    // Qt's own parts (a scroll area's viewport) are known by what holds them.
    const QWidget *known = widget;
    while (known->objectName().startsWith(QStringLiteral("qt_")) && known->parentWidget())
        known = known->parentWidget();
    QString name = QString::fromLatin1(known->metaObject()->className());
    if (known != widget)
        name += QStringLiteral("'s ") + widget->objectName().mid(3);
    else if (!widget->objectName().isEmpty())
        name += u'#' + widget->objectName();
    if (!widget->accessibleName().isEmpty())
        name += QStringLiteral(" \"") + widget->accessibleName() + u'"';
    return name;
}

QString quoted(const QString &text)
{
    return u'«' + text + u'»';
}

// The part of a widget its parents let show, in the window's coordinates, and whether it may lie
// past that part along each axis: inside a view that scrolls or pans that way, a text scrolled
// out of view is not cut.
struct Shown {
    QRectF rect;
    bool alongX = false;
    bool alongY = false;
    // What of it shows now, every parent's edge cutting: where its texts may lie over another's
    // (a card panned under the board's edge draws nothing over the sidebar beside it).
    QRectF seen;

    // `area` open along the axes the part scrolls: where texts may go.
    QRectF opened(QRectF area) const
    {
        constexpr qreal far = 1e6;
        if (alongX)
            area.setLeft(-far), area.setRight(far);
        if (alongY)
            area.setTop(-far), area.setBottom(far);
        return area;
    }
};

// Whether `widget` is a scroll area's viewport, and along which axes the area scrolls.
void scrolls(const QWidget *widget, bool &alongX, bool &alongY)
{
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
        area && area->viewport() == widget) {
        // Only a way a person can scroll it now: content that does not scroll is cut at its edge.
        const auto scrollable = [](const QScrollBar *bar, Qt::ScrollBarPolicy policy) {
            return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
        };
        alongX = alongX || scrollable(area->horizontalScrollBar(), area->horizontalScrollBarPolicy());
        alongY = alongY || scrollable(area->verticalScrollBar(), area->verticalScrollBarPolicy());
    }
}

Shown shownPart(const QWidget *widget, const QWidget *window, const TextCheck &check,
                const QWidget **hiddenBy = nullptr)
{
    const QRectF whole(widget->mapTo(window, QPoint()), widget->size());
    Shown shown{whole, false, false, whole};
    // A viewport's own texts (the rows a list paints) scroll as its children do.
    scrolls(widget, shown.alongX, shown.alongY);
    // Once inside a view that scrolls or pans along an axis, no parent cuts along it.
    bool alongX = false;
    bool alongY = false;
    for (const QWidget *child = widget; child != window && !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        QRectF bounds(parent->mapTo(window, QPoint()), parent->size());
        shown.seen &= bounds;
        alongX = alongX || check.pans.contains(parent);
        alongY = alongY || check.pans.contains(parent);
        scrolls(parent, alongX, alongY);
        if (alongX) {
            bounds.setLeft(std::min(bounds.left(), shown.rect.left()));
            bounds.setRight(std::max(bounds.right(), shown.rect.right()));
        }
        if (alongY) {
            bounds.setTop(std::min(bounds.top(), shown.rect.top()));
            bounds.setBottom(std::max(bounds.bottom(), shown.rect.bottom()));
        }
        shown.rect &= bounds;
        if (shown.rect.isEmpty()) {
            if (hiddenBy)
                *hiddenBy = parent;
            return {};
        }
    }
    shown.alongX = shown.alongX || alongX;
    shown.alongY = shown.alongY || alongY;
    return shown;
}

// Whether a layer stacked above `widget` (a later sibling of it or of one of its parents) covers
// all of it: its texts do not show, so they cannot be cut or drawn over another's. Layers that let
// the pointer through (a scrim that fades what is behind it) cover nothing.
bool covered(const QWidget *widget, const QWidget *window)
{
    const QRect area(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget *child = widget; child != window && !child->isWindow(); child = child->parentWidget()) {
        const QObjectList &siblings = child->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible()
                && !above->testAttribute(Qt::WA_TransparentForMouseEvents)
                && QRect(above->mapTo(window, QPoint()), above->size()).contains(area))
                return true;
        }
    }
    return false;
}

// Whether, on a board of `pans`, the texts of `a` and `b` meet in `area` only because one card was
// laid over another: the card stacked above hides what lies beneath it there.
bool underAnotherCard(const QWidget *a, const QWidget *b, const QRectF &area, const QList<const QWidget *> &pans,
                      const QWidget *window)
{
    const auto cardOf = [&](const QWidget *widget) -> const QWidget * {
        for (const QWidget *each = widget; each->parentWidget(); each = each->parentWidget())
            if (pans.contains(each->parentWidget()))
                return each;
        return nullptr;
    };
    const QWidget *cardA = cardOf(a);
    const QWidget *cardB = cardOf(b);
    if (!cardA || !cardB || cardA == cardB || cardA->parentWidget() != cardB->parentWidget())
        return false;
    const QObjectList &stack = cardA->parentWidget()->children();
    const QWidget *above = stack.indexOf(cardA) > stack.indexOf(cardB) ? cardA : cardB;
    return QRectF(above->mapTo(window, QPoint()), above->size()).contains(area);
}

// The widget's own text, for the controls that carry one.
QString ownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        return label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))
            ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
            : label->text();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

int letters(const QString &text)
{
    return int(std::ranges::count_if(text, [](QChar c) { return c.isLetterOrNumber(); }));
}

// Where a run's letters are: most of its ascent, half its descent, its advance but the air.
QRectF letters(const PaintedTexts::Run &run)
{
    const qreal baseline = run.box.top() + run.ascent;
    return QRectF(QPointF(run.box.left() + sideSlack, baseline - run.ascent * 0.7),
                  QPointF(run.box.right() - sideSlack, baseline + run.descent * 0.5));
}

QString howCut(const QRectF &ink, const QRectF &room)
{
    QStringList sides;
    if (ink.left() < room.left())
        sides << QStringLiteral("%1 px at the left").arg(qRound(room.left() - ink.left()));
    if (ink.right() > room.right())
        sides << QStringLiteral("%1 px at the right").arg(qRound(ink.right() - room.right()));
    if (ink.top() < room.top())
        sides << QStringLiteral("%1 px at the top").arg(qRound(room.top() - ink.top()));
    if (ink.bottom() > room.bottom())
        sides << QStringLiteral("%1 px at the bottom").arg(qRound(ink.bottom() - room.bottom()));
    return sides.isEmpty() ? QStringLiteral("hidden") : QStringLiteral("cut ") + sides.join(QStringLiteral(", "));
}

struct Drawn {
    const QWidget *widget;
    QString text;
    QRectF ink; // in the window's coordinates, the part that shows
    bool panned; // inside a view of `pans`, whose content passes under what floats over it
};

bool skipped(const QWidget *widget)
{
    // Web pages and the views that draw them through a scene are not painted by this process's
    // painters; their texts are the page's.
    return widget->inherits("QQuickWidget") || widget->inherits("QOpenGLWidget") || widget->inherits("QWebEngineView");
}

// A field being typed in scrolls its text to the cursor: its ends may lie past its edges.
bool typedIn(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) != nullptr;
}

// Whether a menu item's title reads an "&" as the mark of its shortcut key: the application
// gives its items no such keys, so a lone "&" is a name's, shown as a line under the next letter.
bool marksAShortcut(const QString &title)
{
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] != u'&')
            continue;
        if (i + 1 < title.size() && title[i + 1] == u'&')
            ++i;
        else
            return true;
    }
    return false;
}

// The menus a widget opens: its own (a picker's, a button's) and those of their items.
QList<const QMenu *> menusOf(const QWidget *widget)
{
    QList<const QMenu *> menus;
    if (const auto *menu = qobject_cast<const QMenu *>(widget))
        menus << menu;
    for (const QMenu *menu : widget->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        menus << menu;
    for (qsizetype i = 0; i < menus.size(); ++i)
        for (const QAction *action : menus[i]->actions())
            if (action->menu() && !menus.contains(action->menu()))
                menus << action->menu();
    return menus;
}

// The text a closed picker shows and the room its field leaves it, in the picker's pixels.
std::pair<QString, QRectF> pickerLabel(const QComboBox *picker)
{
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.currentText = picker->currentText();
    option.editable = picker->isEditable();
    const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                        picker);
    // The style draws the label a pixel inside its field on either side.
    return {picker->currentText(), QRectF(field).adjusted(1, 0, -1, 0)};
}

} // namespace

void TextCheck::cutFault(const QWidget *widget, const QString &marked, const QString &shownMarked,
                         QStringList &found) const
{
    const QString whole = unmarked(marked);
    const QString shown = unmarked(shownMarked);
    if (whole.trimmed().isEmpty() || shown.simplified() == whole.simplified())
        return;
    if (shown.trimmed().isEmpty() || shown == QStringLiteral("…"))
        found << QStringLiteral("%1 %2: drawn as nothing").arg(named(widget), quoted(whole));
    else if (letters(shown) < fewestLetters)
        found << QStringLiteral("%1 %2: cut to %3").arg(named(widget), quoted(whole), quoted(shown));
    else if (!data.isEmpty() && std::ranges::none_of(data, [&](const QString &text) {
                 // A view may show a piece of it: a name's start, a command's first line, a file's name;
                 // a name of several lines shows on one.
                 return whole.contains(text.left(dataStart)) || text.contains(whole.trimmed())
                     || whole.simplified().contains(text.simplified().left(dataStart));
             }))
        found << QStringLiteral("%1 %2: the application's own words cut to %3")
                     .arg(named(widget), quoted(whole), quoted(shown));
}

QStringList TextCheck::faults(const QWidget *window) const
{
    QStringList found;
    // A window's title is one line, whatever name it holds.
    if (window->isWindow() && window->windowTitle().contains(QRegularExpression(QStringLiteral("\\R"))))
        found << QStringLiteral("%1's title %2: more than one line").arg(named(window), quoted(window->windowTitle()));
    QList<Drawn> drawn;
    QList<const QWidget *> widgets{window};
    for (const QWidget *child : window->findChildren<QWidget *>())
        if (child->window() == window->window() && child->isVisible())
            widgets << child;
    for (const QWidget *widget : std::as_const(widgets)) {
        if (std::ranges::any_of(widgets, [&](const QWidget *w) { return skipped(w) && w->isAncestorOf(widget); })
            || skipped(widget) || covered(widget, window))
            continue;
        const QWidget *hiddenBy = widget;
        const Shown shown = shownPart(widget, window, *this, &hiddenBy);
        const QString own = ownText(widget).trimmed();
        if (shown.rect.isEmpty() || widget->width() < 2 || widget->height() < 2) {
            if (!own.isEmpty())
                found << QStringLiteral("%1 %2: no room to show (%3 × %4, out of %5's %6 × %7)")
                             .arg(named(widget), quoted(own))
                             .arg(widget->width())
                             .arg(widget->height())
                             .arg(named(hiddenBy))
                             .arg(hiddenBy->width())
                             .arg(hiddenBy->height());
            continue;
        }

        if (const auto *label = qobject_cast<const CutLabel *>(widget))
            cutFault(widget, label->fullText(), own, found);
        // A closed picker draws its choice through the style, which cuts it without "…".
        if (const auto *picker = qobject_cast<const QComboBox *>(widget)) {
            const auto &[text, room] = pickerLabel(picker);
            if (QFontMetricsF(picker->font()).horizontalAdvance(text) > room.width() + edgeSlack)
                found << QStringLiteral("%1 %2: cut at the picker's edge").arg(named(widget), quoted(text));
        }
        for (const QMenu *menu : menusOf(widget))
            for (const QAction *action : menu->actions())
                if (marksAShortcut(action->text()))
                    found << QStringLiteral("%1 %2: its \"&\" shows as a shortcut's mark")
                                 .arg(named(widget), quoted(action->text()));

        PaintedTexts painted(widget->size());
        // What the widget's paint tells, also of pictures it draws first and then copies.
        Painting::tellTextsShown(
            [&](const QString &whole, const QString &shownText) { cutFault(widget, whole, shownText, found); });
        // Views that keep pictures of what they drew (the sidebar's rows) draw them afresh after a
        // change of style, so the check reads a paint and not a copy of one.
        QEvent restyled(QEvent::StyleChange);
        QCoreApplication::sendEvent(const_cast<QWidget *>(widget), &restyled);
        const_cast<QWidget *>(widget)->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
        Painting::tellTextsShown({});

        const QPointF origin = widget->mapTo(window, QPoint());
        for (const PaintedTexts::Run &run : painted.runs()) {
            if (unmarked(run.text).trimmed().isEmpty() || typedIn(widget))
                continue;
            const QRectF ink = letters(run).translated(origin);
            QRectF room = shown.opened(shown.rect);
            if (run.clip)
                room &= shown.opened(run.clip->translated(origin));
            if (!room.adjusted(-edgeSlack, -edgeSlack, edgeSlack, edgeSlack).contains(ink))
                found << QStringLiteral("%1 %2: %3").arg(named(widget), quoted(run.text), howCut(ink, room));
            if (!(ink & shown.seen).isEmpty())
                drawn << Drawn{widget, run.text, ink & shown.seen, std::ranges::any_of(pans, [&](const QWidget *pan) {
                                   return pan->isAncestorOf(widget);
                               })};
        }
    }
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        for (qsizetype j = i + 1; j < drawn.size(); ++j) {
            // A text drawn twice over itself is a shadow or a glow; a board's cards pass under
            // the controls that float over it.
            if (drawn[i].text == drawn[j].text || drawn[i].panned != drawn[j].panned)
                continue;
            const QRectF both = drawn[i].ink & drawn[j].ink;
            if (both.width() > 1 && both.height() > 1
                && !underAnotherCard(drawn[i].widget, drawn[j].widget, both, pans, window))
                found << QStringLiteral("%1 %2 and %3 %4: drawn over each other")
                             .arg(named(drawn[i].widget), quoted(drawn[i].text), named(drawn[j].widget),
                                  quoted(drawn[j].text));
        }
    }
    found.removeDuplicates();
    return found;
}

QStringList TextCheck::faultsOnScreen() const
{
    QStringList found;
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (const QString &fault : faults(window))
                found << named(window) + QStringLiteral(" › ") + fault;
    return found;
}

namespace {
testing::AssertionResult reported(const QStringList &found)
{
    if (found.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << found.size() << " texts not whole:\n  "
                                       << found.join(QStringLiteral("\n  ")).toStdString();
}
} // namespace

testing::AssertionResult textsWhole(const QWidget *window, const TextCheck &check)
{
    return reported(check.faults(window));
}

testing::AssertionResult textsWholeOnScreen(const TextCheck &check)
{
    return reported(check.faultsOnScreen());
}

} // namespace corvane::test
