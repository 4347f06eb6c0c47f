#include "card/ResumeOverlay.h"

#include "link/Agent.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kMaxWidth = 340;

QLabel *whiteLabel(const QFont &font, qreal opacity, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, opacity));
    label->setPalette(palette);
    label->setMaximumWidth(kMaxWidth);
    return label;
}

} // namespace

ResumeOverlay::ResumeOverlay(QWidget *parent)
    : QWidget(parent)
    , m_title(whiteLabel(Painting::font(13, QFont::DemiBold), 0.9, this))
    , m_detail(whiteLabel(Painting::font(12), 0.6, this))
    , m_button(new PillButton(tr("Reiniciar"), PillButton::Kind::primary, false, this))
{
    m_detail->setWordWrap(true);
    // At most three lines of the cause.
    m_detail->setMaximumHeight(m_detail->fontMetrics().lineSpacing() * 3);
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    stack->addStretch();
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    stack->addWidget(m_detail, 0, Qt::AlignHCenter);
    stack->addWidget(m_button, 0, Qt::AlignHCenter);
    stack->addStretch();
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (onResume)
            onResume();
    });
}

void ResumeOverlay::describe(const Agent &agent, const QString &failureCause)
{
    m_title->setText(label(agent.status));
    const QString detail = agent.status == Status::error ? failureCause : agent.detail.value_or(QString());
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

QString ResumeOverlay::title() const
{
    return m_title->text();
}

QString ResumeOverlay::detail() const
{
    return m_detail->text();
}

bool ResumeOverlay::detailShown() const
{
    return !m_detail->isHidden();
}

void ResumeOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor veil = Theme::terminal.resolve(this);
    veil.setAlphaF(0.72);
    painter.fillRect(rect(), veil);
}

} // namespace corvane
