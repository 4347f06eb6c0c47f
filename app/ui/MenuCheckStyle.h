#pragma once

#include <QProxyStyle>

namespace corvane {

// The menu style for rows that carry a symbol and may be the current choice: the style's own
// mark for a checked row with an icon is a faint frame around the icon, which reads as no mark
// at all, so the current row gets a check mark at its right end instead. Set on one menu
// (`install`), which owns it.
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
};

} // namespace corvane
