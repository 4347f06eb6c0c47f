#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class QStyle;
class QWidget;

namespace corvane {

class FocusRing;

// The mark of the control that holds the keyboard: a 2 pt ring in the accent's ink, 2 pt
// outside the control, shown while the keyboard brought the focus there (Tab, Shift+Tab, an
// arrow between the buttons of a group, a shortcut) and never after a click. It stays while
// a popup or another window borrows the focus and gives it back, and any mouse press ends it.
// One rule for every window, sheet and popover: it watches the whole application, so no
// control paints a focus ring of its own, and the style draws none either.
class FocusMark : public QObject {
    Q_OBJECT
public:
    // What the ring follows on a control: `area` (the control's rectangle when empty), in the
    // control's own coordinates, with corners of `radius`; a radius of half the height or more
    // gives a capsule.
    struct Shape {
        qreal radius = 0;
        std::function<QRectF()> area;
    };

    // Puts the rule on the running application for as long as `owner` lives.
    static void install(QObject *owner);

    // Makes `control` one that takes the mark, ringed as `shape` says. Buttons, combo boxes and
    // sliders take it without asking, with small rounded corners.
    static void setShape(QWidget *control, Shape shape);
    static constexpr qreal capsule = 1e6;

    // Whether `control` shows the mark now.
    static bool shows(const QWidget *control);
    // Whether `widget` is a control that wears the mark once the keyboard reaches it, and so one
    // that takes Space as its own press.
    static bool takesMark(const QWidget *widget);

    ~FocusMark() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusMark(QObject *owner);

    void follow(QWidget *focused);

    // The control the keyboard brought the focus to last, until a click or another focus.
    QPointer<QWidget> m_keyed;
    QPointer<FocusRing> m_ring;
    QStyle *m_room = nullptr;
};

} // namespace corvane
