#include "sessions/ProjectChip.h"

#include "ui/HandCursor.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {
constexpr int kHeight = 30;
constexpr int kBadge = 16;
constexpr int kGap = Space::sm;
constexpr int kBadgeLead = Space::sm; // before a badge
constexpr int kTextLead = 11; // before a title without a badge, and after every title
// The most characters of a name a chip shows; a longer one ends in "…" and shows whole in the
// chip's tooltip, so one long name leaves room for the other chips of the row.
constexpr int kLongest = 32;
} // namespace

ProjectChip::ProjectChip(Store &store, const QString &title, const std::optional<Project> &project, bool chosen,
                         QWidget *parent)
    : QAbstractButton(parent), m_hasBadge(project.has_value()), m_chosen(chosen)
{
    setText(title);
    setAccessibleName(title);
    if (Labels::leading(title, kLongest) != title)
        setToolTip(Labels::plainTip(title));
    setCheckable(true);
    setChecked(chosen);
    setFont(Painting::font(TextSize::body, QFont::Medium));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HandCursor::install(this);
    if (project) {
        auto *badge = new ProjectBadge(store, *project, kBadge, this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setGeometry(kBadgeLead, (kHeight - kBadge) / 2, kBadge, kBadge);
    }
}

QSize ProjectChip::sizeHint() const
{
    const int lead = m_hasBadge ? kBadgeLead + kBadge + kGap : kTextLead;
    return {lead + fontMetrics().horizontalAdvance(Labels::leading(text(), kLongest)) + kTextLead, kHeight};
}

void ProjectChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QColor ink = palette().color(QPalette::WindowText);
    if (m_chosen) {
        painter.fillPath(Painting::capsule(box), ink);
    } else {
        painter.fillPath(Painting::capsule(box), BUI::raised.resolve(this));
        Painting::strokeInside(painter, box, box.height() / 2, BUI::lineStrong.resolve(this), 1);
    }
    const qreal left = m_hasBadge ? kBadgeLead + kBadge + kGap : kTextLead;
    Painting::text(painter, text(), font(), m_chosen ? palette().color(QPalette::Window) : BUI::text2.resolve(this),
                   left, box.center().y(), box.width() - left - kTextLead + 1);
}

} // namespace corvane
