#include "ui/PillButton.h"

#include "ui/AccentState.h"
#include "ui/BusyIndicator.h"
#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Keycap.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ZozevClock.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace corvane {

namespace {

// The room of a key cap after the title, 8 pt apart; none without a key.
qreal capRoom(const QString &key)
{
    return key.isEmpty() ? 0 : Space::md + Keycap::advance(key);
}

// The room of a symbol before the title: as wide as the title's text is tall, then 6 pt.
int symbolRoom(const QString &symbol, const QFont &font)
{
    return symbol.isEmpty() ? 0 : font.pixelSize() + Space::sm;
}

} // namespace

PillButton::PillButton(const QString &text, Kind kind, bool small, QWidget *parent)
    : QPushButton(text, parent), m_kind(kind), m_small(small)
{
    setFont(Painting::font(small ? TextSize::small : TextSize::body, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    FocusMark::setShape(this, {FocusMark::capsule, {}});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // In a sheet, Return presses the sheet's default pill and nothing else: a pill that merely has
    // the focus, or comes first, must not take it (a dialog would otherwise make its first pill,
    // "Cancelar" or "Eliminar", the default). Space presses the focused pill.
    setAutoDefault(false);
    HandCursor::install(this);
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressed = value.toReal();
        update();
    });
    connect(this, &QPushButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QPushButton::released, this, [this] { animatePress(false); });
}

void PillButton::animatePress(bool down)
{
    const auto timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    m_press.stop();
    m_press.setEasingCurve(timing.curve);
    m_press.setDuration(timing.ms);
    m_press.setStartValue(m_pressed);
    m_press.setEndValue(down ? 1.0 : 0.0);
    m_press.start();
}

void PillButton::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void PillButton::setKeycap(const QString &key)
{
    m_keycap = key;
    updateGeometry();
    update();
}

void PillButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The mark turns on the clock's steady pace, only while it shows.
    if (!m_ticking)
        m_ticking = new Ticking(this);
    m_ticking->setPace(busy ? std::optional(ZozevPace::steady) : std::nullopt);
    update();
}

void PillButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const
{
    if (!m_symbol.isEmpty() && text().isEmpty()) {
        const int side = m_small ? ControlHeight::small : ControlHeight::regular;
        return {side, side};
    }
    const int padding = m_small ? Space::lg - Space::nudge : Space::lgPlus;
    const int width = symbolRoom(m_symbol, font()) + fontMetrics().horizontalAdvance(text()) + 2 * padding
        + qCeil(capRoom(m_keycap));
    return {width, m_small ? ControlHeight::small : ControlHeight::regular};
}

QSize PillButton::minimumSizeHint() const
{
    // A long label widens the pill; it is never squeezed.
    return sizeHint();
}

void PillButton::setZoom(qreal zoom)
{
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    update();
}

bool PillButton::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        updateGeometry();
    // A pill made the default before it stood in its dialog (built in a row not yet placed) was
    // never made the dialog's own, and a dialog makes only one of its buttons default: a sheet of
    // steps loses the default of the steps not shown. Each time it shows, a pill that was made
    // default becomes its dialog's default again, so Return presses the default of what shows.
    if (isDefault() && (event->type() == QEvent::Polish || event->type() == QEvent::Show))
        m_default = true;
    if (event->type() == QEvent::Show && m_default) {
        setDefault(false);
        setDefault(true);
    }
    return QPushButton::event(event);
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_zoom, m_zoom);
    m_tracking.paint([&] {
        const bool dark = isDark(this);
        const QRectF bounds(QPointF(), QSizeF(size()) / m_zoom);
        painter.setOpacity(m_busy ? 1 : Painting::enabledOpacity(this));
        if (m_pressed > 0) {
            const qreal scale = 1 - (1 - Motion::pressedScale()) * m_pressed;
            painter.translate(bounds.center());
            painter.scale(scale, scale);
            painter.translate(-bounds.center());
        }

        const QPainterPath pill = Painting::capsule(bounds);
        QColor textColor = palette().color(QPalette::WindowText);
        switch (m_kind) {
        case Kind::soft:
            painter.fillPath(pill, mixed(BUI::soft.resolve(dark), BUI::softHover.resolve(dark), m_pressed));
            break;
        case Kind::outline:
            painter.fillPath(pill, BUI::raised.resolve(dark));
            Painting::strokeInside(painter, bounds, bounds.height() / 2, BUI::lineStrong.resolve(dark), 1);
            break;
        case Kind::primary:
        case Kind::danger: {
            QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
            if (m_kind == Kind::primary) {
                const auto accent = tones(AccentState::shared().accent());
                fill.setColorAt(0, accent.fillTop);
                fill.setColorAt(1, accent.fillBottom);
            } else {
                fill.setColorAt(0, QColor(220, 38, 38));
                fill.setColorAt(1, QColor(185, 28, 28));
            }
            painter.fillPath(pill, fill);
            textColor = Qt::white;
            break;
        }
        }
        if (m_busy) {
            const qreal side = font().pixelSize();
            BusyIndicator::paint(painter, QRectF(bounds.center() - QPointF(side, side) / 2, QSizeF(side, side)),
                                 textColor);
            return;
        }
        // The symbol, the title and the key cap, centred together.
        const qreal title = fontMetrics().horizontalAdvance(text());
        const qreal symbolWidth = text().isEmpty() ? font().pixelSize() : symbolRoom(m_symbol, font());
        qreal left = bounds.center().x() - (symbolWidth + title + capRoom(m_keycap)) / 2;
        if (!m_symbol.isEmpty()) {
            const QPixmap symbol = Icons::pixmap(m_symbol, font().pixelSize(), textColor, devicePixelRatioF() * m_zoom);
            const QSizeF size = symbol.deviceIndependentSize();
            painter.drawPixmap(
                QPointF(left + (font().pixelSize() - size.width()) / 2, bounds.center().y() - size.height() / 2),
                symbol);
            left += symbolWidth;
        }
        if (text().isEmpty())
            return;
        painter.setPen(textColor);
        painter.setFont(font());
        painter.drawText(QRectF(left, 0, title + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_keycap.isEmpty())
            return;
        const QSizeF cap = Keycap::size(m_keycap);
        Keycap::paint(painter, QRectF(QPointF(left + title + Space::md, (bounds.height() - cap.height()) / 2), cap),
                      m_keycap, m_kind == Kind::primary || m_kind == Kind::danger, this);
    });
}

} // namespace corvane
