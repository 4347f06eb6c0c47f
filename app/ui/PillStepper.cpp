/*
 * Lays out two symbol buttons around a label on a painted capsule and turns clicks into steps of a
 * bounded number. A click runs step(), which gets the next value from stepped(), stores it through
 * setValue() and emits valueEdited(). The label is left alone throughout: the owner must call
 * setText() after a step and after its own setValue().
 */
#include "ui/PillStepper.h"

#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString &symbol, const QString &name, QWidget *parent)
        : QAbstractButton(parent), m_symbol(symbol)
    {
        setFixedSize(ControlHeight::stepper, ControlHeight::stepper);
        setFocusPolicy(Qt::StrongFocus);
        FocusMark::setShape(this, {FocusMark::capsule, {}});
        setAccessibleName(name);
        HandCursor::install(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Painting::enabledOpacity(this));
        const QPixmap icon = Icons::pixmap(m_symbol, 11, palette().color(QPalette::WindowText), devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - 11) / 2.0, (height() - 11) / 2.0), icon);
    }

private:
    QString m_symbol;
};

} // namespace

PillStepper::PillStepper(double lower, double upper, QWidget *parent)
    : QWidget(parent), m_lower(lower), m_upper(upper), m_value(lower)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::xxs, 0, Space::xxs, 0);
    row->setSpacing(0);
    m_minus = new SymbolButton(QStringLiteral("minus"), tr("Menos"), this);
    m_plus = new SymbolButton(QStringLiteral("plus"), tr("Más"), this);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Painting::font(TextSize::body, QFont::Medium));
    // Keeps the buttons from shifting while texts of up to 44 px change.
    m_text->setMinimumWidth(44);
    m_text->setAlignment(Qt::AlignCenter);
    row->addWidget(m_minus);
    row->addWidget(m_text);
    row->addWidget(m_plus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { step(+1); });
    // Has to come after both buttons exist, since it sets their enabled state.
    setValue(lower);
}

double PillStepper::stepped(double value, double lower, double upper, int direction)
{
    // The last step may be shorter than 1: with an upper bound of 10, 9.5 goes up to min(10.5, 10)
    // = 10, and the next step down gives 9, not 9.5.
    return direction < 0 ? std::max(lower, value - 1) : std::min(value + 1, upper);
}

void PillStepper::setValue(double value)
{
    // Stored as given and without a signal; the bounds are applied in stepped(). At a bound, the
    // button that leads past it is disabled.
    m_value = value;
    m_minus->setEnabled(value > m_lower);
    m_plus->setEnabled(value < m_upper);
}

void PillStepper::setText(const QString &text)
{
    m_text->setText(text);
}

void PillStepper::step(int direction)
{
    setValue(stepped(m_value, m_lower, m_upper, direction));
    emit valueEdited(m_value);
}

void PillStepper::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Painting::capsule(rect()), BUI::soft.resolve(this));
}

} // namespace corvane
