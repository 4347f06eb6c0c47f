#include "card/RestingShell.h"

#include "platform/Paths.h"
#include "ui/Theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>

namespace corvane {

RestingShell::RestingShell(QWidget *parent) : QWidget(parent), m_folder(new QLabel(this))
{
    const QString label = tr("Abrir la terminal");
    setToolTip(label);
    setAccessibleName(label);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_folder->setFont(mono);
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setForegroundRole(QPalette::PlaceholderText);
    m_folder->setAttribute(Qt::WA_TransparentForMouseEvents);
    place();
}

void RestingShell::showFolder(const QString &folder)
{
    const QString shown = platform::Paths::shown(folder);
    if (m_path == shown)
        return;
    m_path = shown;
    place();
}

QRect RestingShell::folderFrame() const
{
    return m_folder->geometry();
}

void RestingShell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onPress)
        onPress();
}

void RestingShell::resizeEvent(QResizeEvent *)
{
    place();
}

// The label is cut in the middle, so both the start and the end of a long path stay.
void RestingShell::place()
{
    const int width = std::max(0, this->width() - 32);
    const int height = m_folder->fontMetrics().height();
    m_folder->setGeometry(16, qRound((this->height() - height) / 2.0) - 2, width, height);
    m_folder->setText(m_folder->fontMetrics().elidedText(m_path, Qt::ElideMiddle, width));
}

} // namespace corvane
