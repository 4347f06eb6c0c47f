#pragma once

#include "link/Project.h"
#include "link/Status.h"
#include "sidebar/RepoText.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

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
// The status colour of an agent's dot.
QColor statusColor(Status status, const QWidget *widget);

// A row's background: the selection fill, a lighter one under the pointer (`hover`
// from 0 to 1 as it fades in and out), and the accent ring while the list has the
// keyboard focus.
void rowBackground(QPainter &painter, const QRectF &rect, bool selected, qreal hover, bool keyed);

// The count lozenge, right-aligned at `right`; gives the rectangle it took.
QRectF count(QPainter &painter, qreal right, qreal centreY, int value, const QWidget *widget);
// The width the count lozenge takes.
qreal countWidth(int value);

// An icon of our set, `size` high, centred in `box`.
void icon(QPainter &painter, const QString &symbol, qreal size, const QColor &color, const QRectF &box);

// The fold chevron: right when closed, down when open.
void chevron(QPainter &painter, const QRectF &box, bool open, const QColor &color);

// The git chip, right-aligned at `right`; gives the rectangle it took (its click target).
QRectF repoChip(QPainter &painter, const RepoStatus &repo, qreal right, qreal centreY, const QWidget *widget);
qreal repoChipWidth(const RepoStatus &repo);

} // namespace SidebarPaint

} // namespace corvane
