#include "card/CardStill.h"

#include <QChildEvent>
#include <QPainter>

namespace corvane {

CardStill::CardStill(QWidget *card, QWidget *live) : QWidget(card), m_live(live)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    watch(card);
}

void CardStill::watch(QObject *object)
{
    if (object == this || object == m_live || !object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

bool CardStill::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: watch(static_cast<QChildEvent *>(event)->child()); break;
    case QEvent::Paint:
        // While the picture covers the card, the card is only moved and its parts paint nothing.
        if (m_taking || covers())
            break;
        m_painted.start();
        if (!m_stale) {
            m_stale = true;
            emit staled();
        }
        break;
    default: break;
    }
    return false;
}

void CardStill::take(const Look &look, const std::function<QPixmap()> &grab)
{
    m_taking = true;
    m_picture = grab();
    m_taking = false;
    m_look = look;
    m_stale = false;
    m_taken.start();
}

void CardStill::cover()
{
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

void CardStill::uncover()
{
    hide();
}

void CardStill::drop()
{
    hide();
    m_picture = QPixmap();
    m_taken.invalidate();
}

bool CardStill::fits(const Look &look, int shown) const
{
    if (!shows(look))
        return false;
    const double scale = shown * m_picture.devicePixelRatio() / m_picture.width();
    return scale < kCoarse && scale > 1 / kCoarse;
}

bool CardStill::matches(const Look &look, int shown) const
{
    return shows(look) && m_picture.deviceIndependentSize().width() == shown;
}

double CardStill::magnification() const
{
    return m_picture.isNull() ? 1 : width() * m_picture.devicePixelRatio() / m_picture.width();
}

void CardStill::paintEvent(QPaintEvent *)
{
    // Unfiltered: smooth scaling goes through the raster engine's threaded bilinear blending,
    // which cost the most of a moving frame; near its own size a passing picture needs none.
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}

} // namespace corvane
