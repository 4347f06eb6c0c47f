#pragma once

#include "support/Unmarked.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace corvane::test {

// The texts of the labels a user would see under `widget`, as a reader reads them (without the
// marks that only steer a name's direction), empty ones left out.
inline QStringList texts(const QWidget &widget)
{
    QStringList list;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(&widget))
            list << unmarked(label->text());
    return list;
}

// The button under `widget` a user would see saying `text`, or null.
inline QPushButton *button(const QWidget &widget, const QString &text)
{
    for (QPushButton *button : widget.findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(&widget))
            return button;
    return nullptr;
}

// The check boxes under `widget` a user would see, in the order they were made.
inline QList<QCheckBox *> ticks(const QWidget &widget)
{
    QList<QCheckBox *> list = widget.findChildren<QCheckBox *>();
    list.removeIf([&widget](const QCheckBox *tick) { return !tick->isVisibleTo(&widget); });
    return list;
}

// Whether a picture of a label under `widget` holds solid pixels of `colour` (within a few
// steps of each channel, for smoothed edges).
inline bool drawsIn(const QWidget &widget, const QColor &colour)
{
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        const QImage image = label->pixmap().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() == 255
                    && qAbs(pixel.red() - colour.red()) < 8 && qAbs(pixel.green() - colour.green()) < 8
                    && qAbs(pixel.blue() - colour.blue()) < 8)
                    return true;
    }
    return false;
}

// Saves a picture of `widget` as `<screens>/<folder>/<name>.png`, to be looked at after the run.
inline void keep(QWidget &widget, const QString &folder, const QString &name)
{
    const QString place = QStringLiteral(CORVANE_SCREENS_DIR) + u'/' + folder;
    QDir().mkpath(place);
    widget.grab().save(place + u'/' + name + QStringLiteral(".png"));
}

} // namespace corvane::test
