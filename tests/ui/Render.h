#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace corvane::test {

// Paints a widget offscreen at twice its size in the light or dark palette, on
// the window colour, and saves the picture under the build tree for a person
// to look at.
QImage shot(QWidget *widget, bool dark, const QString &name);

// The colour at a point given in the widget's own coordinates.
QColor at(const QImage &image, qreal x, qreal y);

// Presses Tab in whatever widget has the keyboard focus.
void pressTab();

// Whether two colours are within `tolerance` on every channel.
bool near(const QColor &a, const QColor &b, int tolerance = 6);

} // namespace corvane::test
