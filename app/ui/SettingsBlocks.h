#pragma once

#include <QWidget>

class QLayout;

namespace corvane {

class Separated;

// A titled rounded panel of settings whose children are separated by
// full-width hairlines, with an optional footer under it.
class SettingsGroup : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGroup(const QString &title = {}, const QString &footer = {}, QWidget *parent = nullptr);

    void addItem(QWidget *item);
    // Stands inside a sheet: its ground is the sheet's inset well, since in the dark look a
    // group's own colour is the sheet's.
    void setInSheet();
    QWidget *panel() const;
    int separatorCount() const;

private:
    Separated *m_items;
};

// One labelled row: an optional icon tile, a title with an optional wrapping
// description, at least 12 pt of space, then the trailing control.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString &title, const QString &about, const QString &icon, QWidget *control,
                QWidget *parent = nullptr);
};

// A padded full-width cell for free content inside a group.
class SettingsBlock : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBlock(QWidget *content, QWidget *parent = nullptr);
};

} // namespace corvane
