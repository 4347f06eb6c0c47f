#include "ui/SheetScaffold.h"

#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

FittedScroll::FittedScroll(qreal maxHeight, QWidget *content, QWidget *parent)
    : QScrollArea(parent), m_maxHeight(maxHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click on the body's empty room, or on a control that takes no keyboard (a list row),
    // leaves the keyboard in the field that had it: the area would take it otherwise, and
    // keys typed next would reach nothing.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    connect(&m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setFixedHeight(value.toInt());
        updateGeometry();
    });
    // On its way the area is shorter than its content for a moment: no scroll bar flashes.
    connect(&m_glide, &QVariantAnimation::finished, this,
            [this] { setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); });
    measure();
}

void FittedScroll::measure()
{
    QWidget *content = widget();
    if (!content)
        return;
    const int width = m_laidOut ? viewport()->width() : m_shownWidth.value_or(content->sizeHint().width());
    const int hint = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const int height = std::max(hint, content->minimumHeight());
    // A height of 0 is a content not laid out yet, not a real measure.
    if (height > 0 && m_height != height) {
        m_height = height;
        takeHeight(int(std::min<qreal>(height, m_maxHeight)));
    }
    // The content's layout may still hold the provisional height the area had
    // before it was measured.
    QLayout *layout = content->layout();
    if (layout && layout->geometry() != content->rect())
        layout->setGeometry(content->rect());
}

void FittedScroll::takeHeight(int height)
{
    const bool gliding = m_glide.state() == QAbstractAnimation::Running;
    if (gliding && m_glide.endValue().toInt() == height)
        return;
    m_glide.stop();
    // Not yet on screen, there is nothing to glide from.
    if (!glidesChanges() || !isVisible() || this->height() == height) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFixedHeight(height);
        updateGeometry();
        return;
    }
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_glide.setStartValue(this->height());
    m_glide.setEndValue(height);
    m_glide.setEasingCurve(timing.curve);
    m_glide.setDuration(timing.ms);
    m_glide.start();
}

void FittedScroll::glideChangesFor(int ms)
{
    m_glideWindow.stop();
    m_glideWindow.setDuration(ms);
    m_glideWindow.start();
}

void FittedScroll::setShownWidth(int width)
{
    m_shownWidth = width;
    measure();
}

QSize FittedScroll::sizeHint() const
{
    const int width = m_shownWidth.value_or(widget() ? widget()->sizeHint().width() : 0);
    return QSize(width, int(m_height ? std::min<qreal>(*m_height, m_maxHeight) : m_maxHeight));
}

QSize FittedScroll::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool FittedScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        QMetaObject::invokeMethod(this, &FittedScroll::measure, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}

void FittedScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    m_laidOut = true;
    measure();
}

void FittedScroll::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Measured now, before its window reaches the screen, the window is placed at its settled
    // size: what the content hid or showed since it was made (a sheet's sections following its
    // first state) would otherwise change the window's height once it is there, off its place.
    if (!window()->testAttribute(Qt::WA_Mapped))
        measure();
}

qreal SheetScaffold::bodyLimit(std::optional<qreal> visible)
{
    if (!visible)
        return 540;
    return std::clamp<qreal>(*visible - 260, 240, 620);
}

std::optional<int> SheetScaffold::visibleHeight(const QWidget *inSheet)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    int height = screen->availableGeometry().height();
    const QWidget *sheet = inSheet ? inSheet->window() : nullptr;
    if (const QWidget *under = sheet ? sheet->parentWidget() : nullptr)
        height = std::min(height, under->window()->height());
    return height;
}

int SheetScaffold::bottomRoom(int width)
{
    return width - 2 * Space::xxl - Space::lg;
}

SheetScaffold::SheetScaffold(Parts parts, QWidget *parent) : QWidget(parent)
{
    setFixedWidth(parts.width);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(Space::xxl, Space::xxl, Space::xxl, Space::xl);
    titleRow->setSpacing(Space::lg);
    auto *title = new ToneLabel(parts.title, TextSize::title, QFont::DemiBold, std::nullopt, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    // It wraps to the sheet's width, which its own idea of a good width for its lines (wider
    // with some fonts) never widens.
    QSizePolicy wraps(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    title->setSizePolicy(wraps);
    m_title = title;
    titleRow->addWidget(title, 1);
    if (parts.accessory)
        titleRow->addWidget(parts.accessory, 0, Qt::AlignVCenter | Qt::AlignRight);
    stack->addLayout(titleRow);

    if (parts.content) {
        if (parts.scrolls) {
            auto *padded = new QWidget;
            auto *margins = new QVBoxLayout(padded);
            margins->setContentsMargins(Space::xxl, Space::xxs, Space::xxl, Space::xxs);
            margins->addWidget(parts.content);
            m_scroll = new FittedScroll(bodyLimit(visibleHeight(this)), padded, this);
            // The body spans the sheet's fixed width.
            m_scroll->setShownWidth(parts.width);
            stack->addWidget(m_scroll);
            // The sheet is exactly as tall as its rows; the body scrolls past its limit.
            stack->setSizeConstraint(QLayout::SetFixedSize);
            stack->addStrut(parts.width);
        } else {
            auto *body = new QVBoxLayout;
            body->setContentsMargins(Space::xxl, 0, Space::xxl, 0);
            body->addWidget(parts.content, 1);
            stack->addLayout(body, 1);
        }
    }

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(Space::xxl, Space::xlPlus, Space::xxl, Space::xxl);
    bottom->setSpacing(Space::md);
    if (parts.note)
        bottom->addWidget(parts.note);
    bottom->addSpacing(Space::lg);
    bottom->addStretch(1);
    if (parts.buttons)
        bottom->addWidget(parts.buttons);
    stack->addLayout(bottom);
}

void SheetScaffold::setTitle(const QString &title)
{
    m_title->setText(title);
}

void SheetScaffold::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), BUI::sheet.resolve(this));
}

} // namespace corvane
