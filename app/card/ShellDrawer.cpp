#include "card/ShellDrawer.h"

#include "card/CorvaneTerminal.h"
#include "card/TerminalConnection.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace corvane {

namespace {

QColor terminalInk(const QWidget *widget, qreal alpha)
{
    QColor ink = Theme::terminalInk.resolve(widget);
    ink.setAlphaF(alpha);
    return ink;
}

} // namespace

ShellDrawer::ShellDrawer(const QString &folder, QWidget *parent)
    : QWidget(parent)
    , m_folder(folder)
    , m_terminal(new CorvaneTerminal(QSize(600, 180), this))
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_close(new QToolButton(this))
{
    const QString closeLabel = tr("Cerrar la terminal");
    m_close->setIcon(Icons::icon(QStringLiteral("xmark"), terminalInk(this, 0.6)));
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(closeLabel);
    m_close->setToolTip(tr("Cerrar la terminal (Ctrl+J)"));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });

    m_icon->setPixmap(
        Icons::pixmap(QStringLiteral("apple.terminal"), 14, terminalInk(this, 0.55), devicePixelRatioF()));
    m_icon->setGeometry(12, 7, 14, 14);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Painting::font(12, QFont::Medium));
    QPalette titleColors = m_title->palette();
    titleColors.setColor(QPalette::WindowText, terminalInk(this, 0.6));
    m_title->setPalette(titleColors);
    m_title->setToolTip(folder);

    m_terminal->configure(12);
    setAccessibleName(tr("Terminal del agente"));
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

void ShellDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::terminal.resolve(this));
    // The hairline along the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::hairline.resolve(this));
}

void ShellDrawer::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const int h = height();
    const int titleWidth = std::max(w - 80, 0);
    m_title->setGeometry(32, 6, titleWidth, 16);
    // A long path keeps its end, where the folder's own name is.
    m_title->setText(m_title->fontMetrics().elidedText(m_folder, Qt::ElideLeft, titleWidth));
    m_close->setGeometry(w - 32, 3, 22, 22);
    m_terminal->setGeometry(10, kTitleHeight, std::max(w - 12, 0), std::max(h - kTitleHeight - 6, 0));
}

} // namespace corvane
