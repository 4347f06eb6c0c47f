/*
 * Shows a capsule that names the project and folder on view and counts the cards shown out of the
 * total, with a button that selects everything again. The line is rebuilt through the tracker and
 * whenever the available width changes. Each rebuild shortens the path until the line fits, then
 * resizes the widget, so an owner should set the width first and read the size hint afterwards, as
 * BoardView does.
 */
#include "board/HiddenNotice.h"

#include "link/Names.h"

#include "link/Plural.h"
#include "store/SidebarItem.h"
#include "store/Store.h"
#include "ui/GlassSurface.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace corvane {

namespace {

// "Mostrar todos" on a soft capsule.
class ShowAllButton : public QPushButton {
public:
    explicit ShowAllButton(QWidget *parent) : QPushButton(tr("Mostrar todos"), parent)
    {
        setFlat(true);
        setToolTip(tr("Ver todas las tarjetas del tablero"));
        QFont f = font();
        f.setPointSizeF(13);
        f.setWeight(QFont::Medium);
        setFont(f);
        setFixedHeight(24);
        // Measured after setFont(), since the metrics follow the current font; the 20 leaves 10 on
        // each side of the text.
        setFixedWidth(fontMetrics().horizontalAdvance(text()) + 20);
        HandCursor::install(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(BUI::soft.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

QString HiddenNotice::path(const Store &store)
{
    QStringList parts;
    const Snapshot &snapshot = store.snapshot.get();
    // A filter whose project is not in the snapshot adds nothing. With both filters set, the parts
    // read project › folder; with neither, the path is empty.
    if (const auto project = store.projectFilter.get())
        for (const Project &candidate : snapshot.projects)
            if (candidate.id == *project)
                parts.append(Names::inLine(candidate.name));
    if (const auto folder = store.folderFilter.get())
        parts.append(Names::inLine(Folder::title(*folder)));
    return parts.join(QStringLiteral(" › "));
}

QString HiddenNotice::countText(int shown, int total)
{
    // The noun follows the total, not the number shown: 1 of 8 reads "1 de 8 tarjetas".
    return tr("%1 de %2").arg(QString::number(shown), Plural::of(total, tr("1 tarjeta"), tr("%1 tarjetas")));
}

HiddenNotice::HiddenNotice(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    // 34 points of capsule and room below it for the surface's shadow.
    setFixedHeight(40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 1, 6, 5);
    row->setSpacing(10);
    m_eye = new QLabel(this);
    m_eye->setPixmap(Icons::pixmap(QStringLiteral("eye.slash"), 12, BUI::text2.resolve(this)));
    row->addWidget(m_eye);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::RichText);
    QFont f = m_text->font();
    f.setPointSizeF(13);
    m_text->setFont(f);
    row->addWidget(m_text);
    m_showAll = new ShowAllButton(this);
    // The click only changes the store's selection; BoardView decides whether the notice is
    // visible.
    connect(m_showAll, &QAbstractButton::clicked, this, [this] { m_store.setSidebarSelection(SidebarItem::all()); });
    row->addWidget(m_showAll);
    // refresh() uses the eye, the label, the button and the layout, so tracking starts once all of
    // them exist.
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

QString HiddenNotice::text() const
{
    // This is the whole line with the path uncut, whereas refresh() keeps the shortened one in
    // `m_shown`.
    return tr("Mostrando ") + path(m_store) + QStringLiteral(" · ")
        + countText(int(m_store.visibleAgents().size()), int(m_store.snapshot.get().agents.size()));
}

void HiddenNotice::fitWithin(int width)
{
    // BoardView calls this at every placement, so an unchanged width ends here without laying out
    // the text again.
    if (width == m_room)
        return;
    m_room = width;
    refresh();
}

void HiddenNotice::refresh()
{
    const QString lead = tr("Mostrando ");
    const QString count = QStringLiteral(" · ")
        + countText(int(m_store.visibleAgents().size()), int(m_store.snapshot.get().agents.size()));
    // The path gives way first: the rest of the line, the symbol and the button keep their width.
    const QMargins margins = layout()->contentsMargins();
    // Everything but the label: both margins, the eye, the button and the two gaps between the
    // three items. With the margins and spacing set above, that is 38 plus the two widths.
    const int around = margins.left() + margins.right() + m_eye->sizeHint().width() + m_showAll->sizeHint().width()
        + 2 * layout()->spacing();
    // The fixed words are measured in the normal font and the path in bold, as each is drawn. The
    // result can be negative in a narrow view, hence the floor of 0 when cutting.
    const int pathRoom = m_room - around - m_text->fontMetrics().horizontalAdvance(lead + count);
    QFont bold = m_text->font();
    bold.setBold(true);
    const QString secondary = BUI::text2.resolve(this).name();
    // Each call cuts the full path afresh for the given room, so repeated tries do not pile up
    // ellipses.
    const auto show = [&](int room) {
        const QString shownPath = Painting::oneLine(path(m_store), bold, std::max(0, room));
        m_shown = lead + shownPath + count;
        // Names come from the runner: escaped, since the line mixes weights.
        m_text->setText(lead + QStringLiteral("<b>") + shownPath.toHtmlEscaped() + QStringLiteral("</b>")
                        + QStringLiteral("<span style=\"color:%1\">%2</span>").arg(secondary, count.toHtmlEscaped()));
    };
    // The label lays rich text out a little wider than the fonts measure it: cut further while
    // the line still does not fit.
    int room = pathRoom;
    show(room);
    for (int tries = 0; tries < 8 && room > 0 && sizeHint().width() > m_room; ++tries) {
        // Takes off the overshoot, but at least one average character so that each try makes
        // progress: 3 points too wide with characters of 7 cuts 7. The limit of 8 tries ends the
        // loop even if the line never fits.
        room -= std::max(sizeHint().width() - m_room, m_text->fontMetrics().averageCharWidth());
        show(room);
    }
    // Takes on the width of the new text; the height stays fixed at 40.
    adjustSize();
}

void HiddenNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Leaves 6 points below for the shadow and 1 at each side, so the capsule is 40 - 6 = 34 high
    // with a corner radius of 17.
    const QRectF shape = QRectF(rect()).adjusted(1, 0, -1, -6);
    capsule.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    GlassSurface::paint(painter, capsule, isDark(this));
}

} // namespace corvane
