/*
 * Keeps the last probe's result and compares each new one with it, so listeners hear only of
 * differences.
 */
#include "settings/SystemAccess.h"

#include <QGuiApplication>

namespace corvane {

// m_probe is declared before m_facts, so it is set when the first reading calls it.
SystemAccess::SystemAccess(std::function<PermissionFacts()> probe, QObject *parent)
    : QObject(parent), m_probe(std::move(probe)), m_facts(m_probe())
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refresh();
    });
}

SystemAccess &SystemAccess::shared()
{
    static auto *instance = new SystemAccess(&PermissionFacts::probe, qApp);
    return *instance;
}

void SystemAccess::refresh()
{
    const PermissionFacts facts = m_probe();
    if (facts == m_facts)
        return;
    // Stored before the signal, so slots calling facts() read the new values.
    m_facts = facts;
    emit changed();
}

} // namespace corvane
