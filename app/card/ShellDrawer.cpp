#include "card/ShellDrawer.h"

#include "card/CardGeometry.h"
#include "card/CorvaneTerminal.h"
#include "card/TerminalConnection.h"
#include "ui/GhostButton.h"
#include "ui/Icons.h"
#include "ui/Keys.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace corvane {

namespace {

constexpr qreal kTerminalIconSide = 14;

QColor terminalInk(const QWidget *widget, qreal alpha)
{
    QColor ink = Theme::terminalInk.resolve(widget);
    ink.setAlphaF(alpha);
    return ink;
}

QFont drawerTitleFont()
{
    return Painting::font(TextSize::small, QFont::Medium);
}

} // namespace

ShellDrawer::ShellDrawer(const QString &folder, QWidget *parent)
    : QWidget(parent)
    , m_folder(folder)
    , m_terminal(new CorvaneTerminal(QSize(600, 180), this))
    , m_close(new GhostButton(QStringLiteral("xmark"), tr("Cerrar la terminal"), 12, this))
{
    // The drawer is the terminal's dark in either appearance; so is its button.
    m_close->setPalette(darkPalette());
    m_close->setToolTip(withShortcut(tr("Cerrar la terminal"), QKeySequence(Qt::CTRL | Qt::Key_J)));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    m_terminal->configure(12);
    setAccessibleName(tr("Terminal del agente"));
    // The title bar's folder is painted, so it is told to assistive technology here.
    setAccessibleDescription(folder);
}

ShellDrawer::~ShellDrawer() = default;

void ShellDrawer::attach(const Endpoint &endpoint, const QString &session)
{
    if (m_connection)
        return;
    m_connection = new TerminalConnection(endpoint, session, m_terminal, this);
    const QPointer<ShellDrawer> self(this);
    // Reconnect only while the drawer sits in a window (its card on the board).
    m_connection->shouldStay = [self] { return self && self->window() != self.data(); };
    // Keys typed while the drawer is hidden never reach the shell.
    m_connection->acceptsInput = [self] { return self && !self->isHidden(); };
    m_connection->attach();
}

void ShellDrawer::endSession()
{
    if (m_connection)
        m_connection->close();
}

QRectF ShellDrawer::titleFrame() const
{
    return {32, 6, std::max(width() / m_zoom - 80, 0.0), 16};
}

// A long path keeps its end, where the folder's own name is.
QString ShellDrawer::shownTitle() const
{
    return QFontMetricsF(drawerTitleFont()).elidedText(m_folder, Qt::ElideLeft, titleFrame().width());
}

QAbstractButton *ShellDrawer::closeButton() const
{
    return m_close;
}

void ShellDrawer::place(const QRect &geometry, qreal zoom)
{
    const bool rescaled = zoom != m_zoom && zoom > 0;
    const bool resized = geometry.size() != size();
    if (rescaled) {
        m_zoom = zoom;
        m_close->setZoom(zoom);
        m_terminal->setZoom(zoom);
    }
    setGeometry(geometry);
    if (rescaled && !resized)
        placeChildren();
    if (rescaled)
        update();
}

bool ShellDrawer::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (titleFrame().contains(help->pos() / m_zoom))
            QToolTip::showText(help->globalPos(), m_folder, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ShellDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::terminal.resolve(this));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_zoom, m_zoom);
    const qreal width = this->width() / m_zoom;
    // The hairline along the top edge.
    painter.fillRect(QRectF(0, 0, width, 1), Theme::hairline.resolve(this));
    // Drawn at the zoomed pixel density, so the scaled painter maps it one to one.
    const QPixmap icon = Icons::pixmap(QStringLiteral("apple.terminal"), kTerminalIconSide, terminalInk(this, 0.55),
                                       devicePixelRatioF() * m_zoom);
    painter.drawPixmap(QRectF(12, 7, kTerminalIconSide, kTerminalIconSide), icon, QRectF());
    painter.setFont(drawerTitleFont());
    painter.setPen(terminalInk(this, 0.6));
    painter.drawText(titleFrame(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
}

void ShellDrawer::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

// A 28-point title bar over the terminal, which keeps 10 points on the left, 2 on the right
// and 6 at the bottom.
void ShellDrawer::placeChildren()
{
    const QSizeF area = QSizeF(size()) / m_zoom;
    m_close->setGeometry(CardGeometry::zoomed(QRectF(area.width() - 32, 3, 22, 22), m_zoom));
    m_terminal->setGeometry(CardGeometry::zoomed(
        QRectF(10, kTitleHeight, std::max(area.width() - 12, 0.0), std::max(area.height() - kTitleHeight - 6, 0.0)),
        m_zoom));
}

} // namespace corvane
