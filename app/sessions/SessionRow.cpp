/*
 * Lays out one row from a session when it is constructed; afterwards only the chosen state and the
 * relative time change. Clicks and hover pass through the child widgets to the row, whose paint
 * handler draws the background beneath them. The row keeps its own session value but no pointer to
 * the project, which is read during construction.
 */
#include "sessions/SessionRow.h"

#include "link/Names.h"
#include "link/Plural.h"
#include "ui/CutLabel.h"
#include "ui/HandCursor.h"
#include "ui/Labels.h"
#include "ui/LiveText.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/ProviderLogo.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"
#include "ui/TimeAgo.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Parts of the row are pictures: the press, the hover and the tooltip belong to the row.
template <typename Widget>
Widget *still(Widget *widget)
{
    // The attribute also covers the widget's children. Returning the same pointer lets the call
    // wrap a widget where it is added to a layout.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// Cut with "…", not wrapped: a long title keeps to its one line and leaves room for the time.
CutLabel *oneLine(const QString &text, qreal size, QFont::Weight weight, std::optional<AdaptiveColor> tone = {})
{
    return still(new CutLabel(text, size, weight, std::move(tone)));
}

} // namespace

QString SessionRow::details(const PastSession &session, const std::optional<QString> &projectName)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    QString line = projectName ? Names::inLine(*projectName) : QString();
    // With project "Web", an origin "CLI" and three prompts the line is "Web · CLI · 3 mensajes";
    // without the project it is "· CLI · 3 mensajes". mid(1) drops the separator's leading space.
    if (const std::optional<QString> origin = session.origin())
        line += (projectName ? dot : dot.mid(1)) + *origin;
    const QString count = Plural::of(session.prompts, tr("1 mensaje"), tr("%1 mensajes"));
    // With neither project nor origin the line is still empty here, which gives "· 3 mensajes".
    line += (line.isEmpty() ? dot.mid(1) : dot) + count;
    return line;
}

SessionRow::SessionRow(Store &store, const PastSession &session, const Project *project, bool chosen,
                       const QDateTime &now, QWidget *parent)
    : HoverButton(parent), m_session(session), m_chosen(chosen)
{
    setAccessibleName(session.title);
    // The visible title may be cut, so the tooltip is made from the session's full title.
    setToolTip(Labels::plainTip(session.title));
    // The chosen row reads as the selected one.
    setCheckable(true);
    setChecked(chosen);
    HandCursor::install(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::mdPlus, 9, Space::mdPlus, 9);
    row->setSpacing(Space::lg);
    row->addWidget(still(new KindMark(session.kind, 26)));

    auto *lines = new QVBoxLayout;
    lines->setSpacing(Space::xxs);
    lines->addWidget(oneLine(Names::inLine(session.title), TextSize::emphasis, QFont::Medium));
    auto *second = new QHBoxLayout;
    second->setSpacing(Space::sm);
    if (project)
        second->addWidget(still(new ProjectBadge(store, *project, 14)));
    // The stretch of 1 gives the text the width the badge leaves.
    second->addWidget(oneLine(details(session, project ? std::optional(project->name) : std::nullopt), TextSize::small,
                              QFont::Normal, BUI::text2),
                      1);
    lines->addLayout(second);
    row->addLayout(lines, 1);

    if (session.agentId)
        row->addWidget(still(new StatusChip(tr("Abierta"), StatusChip::Tone::ok)));
    // updatedAt is in seconds: 1.5 becomes 1500 ms, and any fraction of a millisecond is dropped.
    // Taking the zone of `now` keeps both times in the same one.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(session.updatedAt * 1000), now.timeZone());
    auto *ago = still(
        new ToneLabel(spanishAgo(at, now, AgoStyle::numericShort), TextSize::small, QFont::Normal, BUI::text2));
    // The first text is measured against the caller's `now`, later ones against the clock. `at` is
    // captured by value because the function outlives the constructor.
    new LiveText(ago, [at] { return spanishAgo(at, QDateTime::currentDateTime(), AgoStyle::numericShort); });
    row->addWidget(ago);
}

void SessionRow::setChosen(bool chosen)
{
    // Painting reads m_chosen, not the checked state, so the two are set together. setChecked()
    // does nothing when the button already has that state, hence the explicit update().
    m_chosen = chosen;
    setChecked(chosen);
    update();
}

void SessionRow::paintEvent(QPaintEvent *)
{
    // The base class is not called, so a row neither chosen nor hovered draws no background of its
    // own.
    if (!m_chosen && !hovering())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Painting::rounded(box, Radius::lg), BUI::group.resolve(this));
    if (m_chosen)
        Painting::strokeInside(painter, box, Radius::lg, BUI::lineStrong.resolve(this), 1);
}

} // namespace corvane
