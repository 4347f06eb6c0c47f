#pragma once

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace corvane::test {

// The texts of the labels a user would see under `widget`, empty ones left out.
inline QStringList texts(const QWidget &widget)
{
    QStringList list;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(&widget))
            list << label->text();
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

// Saves a picture of `widget` as `<screens>/<folder>/<name>.png`, to be looked at after the run.
inline void keep(QWidget &widget, const QString &folder, const QString &name)
{
    const QString place = QStringLiteral(CORVANE_SCREENS_DIR) + u'/' + folder;
    QDir().mkpath(place);
    widget.grab().save(place + u'/' + name + QStringLiteral(".png"));
}

} // namespace corvane::test
