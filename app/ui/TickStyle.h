#pragma once

#include <QProxyStyle>

namespace corvane {

// The style for a check box's box, in the look's own tones: the style's own edge is a shade
// darker than the window, which in the dark look leaves an unticked box invisible. A ticked
// box takes the accent with a white mark. Set on one check box (`install`), which owns it.
class TickStyle : public QProxyStyle {
    Q_OBJECT
public:
    static void install(QWidget *tick);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    using QProxyStyle::QProxyStyle;
};

} // namespace corvane
