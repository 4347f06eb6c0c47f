#pragma once

#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace corvane {

// The menu style for section titles, for rows that carry a symbol and may be the current
// choice, and for rows that say what they do on a second line. A section's title starts where
// the rows' texts start and its rule keeps the rows' right margin (the style's own runs from
// edge to edge). The style's own mark for a checked row with an icon is a
// faint frame around the icon, which reads as no mark at all, so the current row gets a check
// mark at its right end instead. A row whose text holds a line break shows the rest, its
// description, under its title in smaller secondary text, the symbol beside both lines. Set on
// one menu (`install`), which owns it.
class MenuCheckStyle : public QProxyStyle {
    Q_OBJECT
public:
    static void install(QWidget *menu);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

private:
    using QProxyStyle::QProxyStyle;
    void drawSectionTitle(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const;
    // The height of a row with no symbol or description in the menu of `item`.
    int plainRowHeight(const QStyleOptionMenuItem &item, const QWidget *widget) const;
};

// A menu whose rows may carry a description line under their title (`describe`), with the
// style above. The description is the action's status tip, the longer text Qt gives an action.
class DescribedMenu : public QMenu {
    Q_OBJECT
public:
    explicit DescribedMenu(QWidget *parent = nullptr);

    static void describe(QAction *row, const QString &description);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

} // namespace corvane
