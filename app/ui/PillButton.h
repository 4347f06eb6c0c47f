#pragma once

#include "ui/PaintTracking.h"

#include <QPushButton>
#include <QVariantAnimation>

namespace corvane {

class Ticking;

// The application's push button: a capsule in one of four kinds, normal
// (32 pt high, 13 pt label) or small (26 pt, 12 pt). Pressed pills shrink to
// 97 % unless motion is reduced; disabled ones are drawn at 45 %. Its measures
// are in points; the widget's pixels are these times its zoom, so inside a
// zoomed card the pill scales with the card's painted header.
class PillButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { soft, outline, primary, danger };

    PillButton(const QString &text, Kind kind, bool small = false, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    // A key cap after the title that names the button's key ("esc", "↵"); empty: none.
    void setKeycap(const QString &key);
    const QString &keycap() const { return m_keycap; }
    // A symbol before the title, as tall as the title's text and in its colour; without a title
    // the symbol alone, and the pill is as wide as it is high. Empty: none.
    void setSymbol(const QString &symbol);
    bool small() const { return m_small; }
    // What it sent is on its way: the pill turns a mark in place of its title, at its full
    // strength even while disabled, and keeps its size. Whether it takes presses is its owner's.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // How far the press feedback has gone: 0 at rest, 1 fully pressed.
    qreal pressProgress() const { return m_pressed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The owner places the widget at its size hint times `zoom`.
    void setZoom(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    Kind m_kind;
    bool m_small;
    bool m_busy = false;
    QString m_keycap;
    QString m_symbol;
    void animatePress(bool down);

    // Made its sheet's default: it takes Return whenever it shows.
    bool m_default = false;
    qreal m_pressed = 0;
    qreal m_zoom = 1;
    QVariantAnimation m_press;
    Ticking *m_ticking = nullptr; // made the first time it turns
    PaintTracking m_tracking{this};
};

} // namespace corvane
