#include "ui/Look.h"

#include "platform/Appearance.h"
#include "ui/AccentState.h"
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
    // The accent tints selections and links of every window.
    connect(&AccentState::shared(), &AccentState::accentChanged, this, [this] {
        if (m_applied)
            setPalette();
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
    setPalette();
    emit changed(dark);
}

void Look::setPalette()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (QApplication::style()->name() != u"fusion")
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = m_dark ? darkPalette() : lightPalette();
    const AccentTones accent = tones(AccentState::shared().accent());
    palette.setColor(QPalette::Highlight, accent.button);
    palette.setColor(QPalette::Link, accent.ink.resolve(m_dark));
    QApplication::setPalette(palette);
    // Text fields take the soft fill in the dark look: the window's near-black, a few steps off
    // the ground of a sheet or a popover, would melt into it. Menus and lists keep the window's.
    QPalette fields = palette;
    if (m_dark)
        fields.setColor(QPalette::Base, BUI::soft.resolve(true));
    for (const char *type : {"QLineEdit", "QAbstractSpinBox", "QPlainTextEdit"})
        QApplication::setPalette(fields, type);
}

} // namespace corvane
