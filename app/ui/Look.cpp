#include "ui/Look.h"

#include "platform/Appearance.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace corvane {

Look &Look::shared()
{
    static Look *instance = new Look;
    return *instance;
}

Look::Look()
{
    connect(&platform::Appearance::shared(), &platform::Appearance::changed, this, [this] {
        if (m_choice == Choice::system)
            refresh();
    });
}

Look::Choice Look::choiceFrom(QStringView stored)
{
    if (stored == u"light")
        return Choice::light;
    if (stored == u"dark")
        return Choice::dark;
    return Choice::system;
}

void Look::apply(Choice choice)
{
    m_choice = choice;
    refresh();
}

void Look::refresh()
{
    const bool dark = m_choice == Choice::dark
        || (m_choice == Choice::system && platform::Appearance::shared().prefersDark());
    if (m_applied && dark == m_dark)
        return;
    m_applied = true;
    m_dark = dark;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (QApplication::style()->name() != u"fusion")
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
    }
    emit changed(dark);
}

} // namespace corvane
