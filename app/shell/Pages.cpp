/*
 * Maps each listed page to its Spanish source title, looked up for translation at every call.
 */
#include "shell/Pages.h"

#include <QCoreApplication>

namespace corvane {

QString pageName(Page page)
{
    switch (page) {
    case Page::board: return QCoreApplication::translate("Page", "Todos los agentes");
    case Page::inbox: return QCoreApplication::translate("Page", "Te esperan");
    case Page::activity: return QCoreApplication::translate("Page", "Actividad");
    case Page::sessions: return QCoreApplication::translate("Page", "Conversaciones");
    case Page::routines: return QCoreApplication::translate("Page", "Programadas");
    }
    // A value with no case above gets a null string, not an error.
    return {};
}

} // namespace corvane
