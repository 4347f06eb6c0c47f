#pragma once

#include "link/Project.h"
#include "sidebar/RepoText.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace corvane {

// The drawing shared by the sidebar's painted rows and small controls, so the
// tree, the accounts panel and the popovers look alike.
namespace SidebarPaint {

// The three text tones over the sidebar's background.
QColor primary(const QWidget *widget);
QColor secondary(const QWidget *widget);
QColor tertiary(const QWidget *widget);
// The current accent's ink, for marks and accent text.
QColor accentInk(const QWidget *widget);

// A row's background: the selection fill, a lighter one under the pointer, and the
// accent ring of the selected row while the list has the keyboard focus. Each is given
// from 0 (none) to 1 (full), so it fades in and out; selection wins over hover.
void rowBackground(QPainter &painter, const QRectF &rect, qreal selected, qreal hover, qreal ring);

// The count lozenge, right-aligned at `right`; gives the rectangle it took.
QRectF count(QPainter &painter, qreal right, qreal centreY, int value, const QWidget *widget);
// The width the count lozenge takes.
qreal countWidth(int value);

// An icon of our set, `size` high, centred in `box`.
void icon(QPainter &painter, const QString &symbol, qreal size, const QColor &color, const QRectF &box);

// The fold chevron: right when closed, down when open.
void chevron(QPainter &painter, const QRectF &box, bool open, const QColor &color);

// The git chip, right-aligned at `right`, with its first `parts` parts (all when
// negative); gives the rectangle it took (its click target).
QRectF repoChip(QPainter &painter, const RepoStatus &repo, qreal right, qreal centreY, const QWidget *widget,
                int parts = -1);
// The width of the chip's first `parts` parts, with the room around them.
qreal repoChipWidth(const RepoStatus &repo, int parts = -1);

// What a project's header keeps at its end: how many status dots and how many parts of
// the git chip.
struct HeaderMarks {
    int dots = 0;
    int chipParts = 0;
    bool operator==(const HeaderMarks &) const = default;
};
// The git chip and the status dots keep their whole width and the name takes what they leave,
// down to nothing: `room` is the name's and the marks' together, so a name with no room left
// hands them the space that kept it apart from them too. Only when the marks alone overrun
// `room` do they give way: the dots first, down to the most urgent one (the count past them
// grows), then the chip's last parts, down to its first (the tooltip still says it all).
// `dotsWidth` and `chipWidth` give the width of the dots' row for a number of dots and of the
// chip for a number of parts.
HeaderMarks fitHeader(qreal room, int dots, int chipParts, const std::function<qreal(int dots)> &dotsWidth,
                      const std::function<qreal(int parts)> &chipWidth);
// The room between the status dots and what stands before them.
inline constexpr qreal dotsSpace = 8;

} // namespace SidebarPaint

} // namespace corvane
