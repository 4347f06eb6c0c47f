#pragma once

#include <QAbstractButton>

namespace corvane {

// A hand-painted button that follows whether the pointer is over it. By
// default it repaints when that changes; a subclass may react otherwise.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

    bool hovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    virtual void hoverChanged(bool hovering);

private:
    void setHovering(bool hovering);

    bool m_hovering = false;
};

} // namespace corvane
