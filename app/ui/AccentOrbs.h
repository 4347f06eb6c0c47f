#pragma once

#include "ui/Accent.h"
#include "ui/HoverButton.h"

#include <QVariantAnimation>
#include <QWidget>

namespace corvane {

// One round colour swatch of the accent chooser: a glossy 26 pt orb with 3 pt
// of room, ringed in the accent's deeper tone when chosen, growing to 106 %
// under the pointer unless motion is reduced.
class Orb : public HoverButton {
    Q_OBJECT
public:
    Orb(Accent accent, QWidget *parent = nullptr);

    Accent accent() const { return m_accent; }
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    qreal scale() const { return m_scale; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Grows or shrinks back, rather than just repainting.
    void hoverChanged(bool hovering) override;

private:
    Accent m_accent;
    bool m_chosen = false;
    qreal m_scale = 1;
    QVariantAnimation m_grow;
};

// The row of accent swatches, in the accents' order, on a raised capsule.
class AccentOrbs : public QWidget {
    Q_OBJECT
public:
    explicit AccentOrbs(QWidget *parent = nullptr);

    Accent selection() const { return m_selection; }
    void setSelection(Accent accent);
    Orb *orb(Accent accent) const;

signals:
    void activated(corvane::Accent accent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Accent m_selection = Accent::blue;
    std::vector<Orb *> m_orbs;
};

} // namespace corvane
