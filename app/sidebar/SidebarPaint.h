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
// The least a text cut with "…" at `mode` keeps: the whole text when short, else its first
// characters up to `kept` letters and "…" in `font`, or, cut in the middle, `kept` letters around
// it. A project's name keeps 8.
qreal textFloor(const QString &text, const QFont &font, int kept = 8, Qt::TextElideMode mode = Qt::ElideRight);
// What a project's header keeps of its marks in `room`, the width of the name and the marks
// together (the pin aside). The name gives way first, down to `textFloor`; then the git chip
// from its end (behind, ahead, changes) down to its leading mark; then the status dots, down to
// none (the count past them grows); then the chip's leading mark, so the chip, the way to the
// git detail, goes last. The row's tooltip says it all. `dotsWidth` and `chipWidth` give the
// width of the dots' row for a number of dots and of the chip for a number of parts.
HeaderMarks fitHeader(qreal room, qreal nameFloor, int dots, int chipParts,
                      const std::function<qreal(int dots)> &dotsWidth,
                      const std::function<qreal(int parts)> &chipWidth);
// The width the marks take with the room that keeps them apart from the name and each other.
qreal marksWidth(const HeaderMarks &marks, const std::function<qreal(int dots)> &dotsWidth,
                 const std::function<qreal(int parts)> &chipWidth);
// The room between the name and the first mark after it.
inline constexpr qreal nameSpace = 12;
// The room between the status dots and what stands before them.
inline constexpr qreal dotsSpace = 8;

} // namespace SidebarPaint

} // namespace corvane
