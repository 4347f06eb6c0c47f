#include "ui/FocusMark.h"

#include "ui/AccentState.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QProxyStyle>

#include <algorithm>

namespace corvane {

namespace {

constexpr qreal ringWidth = 2;
// Between the control and its ring: the ground shows there, so the ring reads around a
// control of the accent's own colour as well as around a quiet one.
constexpr qreal ringGap = 2;
constexpr char shapeProperty[] = "corvaneFocusShape";

FocusMark *installed = nullptr;

FocusMark::Shape shapeOf(const QWidget *control)
{
    const QVariant shape = control->property(shapeProperty);
    return shape.isValid() ? shape.value<FocusMark::Shape>() : FocusMark::Shape{Radius::md, {}};
}

// Gives the ring's frame the room outside its control that the ring and its gap take, and
// puts it above everything else in the control's window (or the scroll area that holds it):
// nothing between clips the ring, and the ring may go round a part of the control that the
// control's own fill would cover.
class RoomStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return int(ringGap + ringWidth);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_FocusFrame_AboveWidget)
            return true;
        // The style's mask keeps only the band outside the control, which would cut a capsule's
        // rounded ends and a ring around a part of the control. Unpainted, the frame is clear.
        if (hint == SH_FocusFrame_Mask)
            return false;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

// The ring itself: a frame that follows its control wherever it moves, so it may draw
// outside the control.
class FocusRing final : public QFocusFrame {
public:
    FocusRing(QWidget *control, QStyle *room) : QFocusFrame(control)
    {
        setStyle(room);
        connect(&AccentState::shared(), &AccentState::accentChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool taken = QFocusFrame::eventFilter(watched, event);
        // The frame hides while its control lies outside what holds the frame, as a control that
        // Tab reached before its form scrolled it into view does; it comes back with the control.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && widget() && widget()->isVisible()) {
            const bool inView = parentWidget()->rect().intersects(geometry());
            if (inView && isHidden())
                raise();
            setVisible(inView);
        }
        return taken;
    }

    void paintEvent(QPaintEvent *) override
    {
        const QWidget *control = widget();
        if (!control)
            return;
        const FocusMark::Shape shape = shapeOf(control);
        QRectF area = shape.area ? shape.area() : QRectF(control->rect());
        area.translate(control->mapTo(parentWidget(), QPoint()) - pos());
        const qreal out = ringGap + ringWidth / 2;
        const QRectF ring = area.adjusted(-out, -out, out, out);
        const qreal radius = std::min(shape.radius + out, std::min(ring.width(), ring.height()) / 2);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tones(AccentState::shared().accent()).ink.resolve(isDark(this)), ringWidth));
        painter.drawRoundedRect(ring, radius, radius);
    }
};

FocusMark::FocusMark(QObject *owner) : QObject(owner)
{
    QApplication::instance()->installEventFilter(this);
}

void FocusMark::install(QObject *owner)
{
    auto *mark = new FocusMark(owner);
    auto *room = new RoomStyle;
    room->setParent(mark);
    mark->m_room = room;
    installed = mark;
    connect(mark, &QObject::destroyed, [mark] {
        if (installed == mark)
            installed = nullptr;
    });
}

FocusMark::~FocusMark()
{
    // The ring lives in its control's parent; the style it is drawn with goes with this rule.
    delete m_ring.data();
}

void FocusMark::setShape(QWidget *control, Shape shape)
{
    control->setProperty(shapeProperty, QVariant::fromValue(std::move(shape)));
}

bool FocusMark::takesMark(const QWidget *widget)
{
    if (!widget || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    return widget->property(shapeProperty).isValid() || qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget);
}

bool FocusMark::shows(const QWidget *control)
{
    return installed && control && installed->m_keyed == control && control->hasFocus() && takesMark(control)
        && installed->m_ring && installed->m_ring->widget() == control && installed->m_ring->isVisible();
}

void FocusMark::follow(QWidget *focused)
{
    QWidget *ringed = focused && focused == m_keyed && takesMark(focused) ? focused : nullptr;
    if (ringed && !m_ring)
        m_ring = new FocusRing(ringed, m_room);
    if (m_ring)
        m_ring->setWidget(ringed);
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_keyed) {
            m_keyed = nullptr;
            follow(nullptr);
        }
        break;
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        // The style would draw a focus mark of its own on its controls from the first Tab on,
        // clicks or not: this rule is the only one.
        widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason: m_keyed = widget; break;
        // The focus comes back from a popup or another window: as it left.
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason: break;
        default: m_keyed = nullptr; break;
        }
        follow(widget);
        break;
    }
    case QEvent::FocusOut:
        if (m_ring && m_ring->widget() == watched)
            follow(nullptr);
        break;
    default: break;
    }
    return false;
}

} // namespace corvane
