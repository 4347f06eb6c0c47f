/*
 * Chooses the words for the sidebar's tree from a row, a mode or a count. The functions keep no
 * state and look the text up on each call. Being free functions they have no `tr()`, so they name
 * the translation context themselves, and it must stay the same for existing translations to be
 * found.
 */
#include "sidebar/SidebarText.h"

#include <QCoreApplication>

#include "link/Plural.h"

namespace corvane::SidebarText {

Label navigation(const NavRow &row)
{
    if (std::holds_alternative<NavRow::All>(row.value))
        return {QCoreApplication::translate("SidebarText", "Todos los agentes"), {}};
    const auto *page = std::get_if<NavRow::PageRow>(&row.value);
    // Rows of projects, folders and agents end here with an empty title, so a caller must take the
    // name from elsewhere.
    if (!page)
        return {};
    switch (page->page) {
    // The board has the same title as the row for all agents handled above, so either form of that
    // row reads alike.
    case Page::board: return {QCoreApplication::translate("SidebarText", "Todos los agentes"), {}};
    case Page::inbox:
        return {QCoreApplication::translate("SidebarText", "Te esperan"),
                QCoreApplication::translate(
                    "SidebarText", "Los agentes que esperan tu respuesta, para contestar sin ir tarjeta por tarjeta")};
    case Page::activity:
        return {QCoreApplication::translate("SidebarText", "Actividad"),
                QCoreApplication::translate("SidebarText", "Lo que tus agentes y tú hicieron en el último año")};
    case Page::sessions:
        return {
            QCoreApplication::translate("SidebarText", "Conversaciones"),
            QCoreApplication::translate("SidebarText", "Todas las conversaciones de tus proyectos, para retomarlas")};
    case Page::routines:
        return {QCoreApplication::translate("SidebarText", "Programadas"),
                QCoreApplication::translate("SidebarText", "Las tareas que corren solas")};
    }
    return {};
}

QString sortChoice(ProjectSort sort)
{
    switch (sort) {
    case ProjectSort::manual: return QCoreApplication::translate("SidebarText", "A mano (arrástralos)");
    case ProjectSort::name: return QCoreApplication::translate("SidebarText", "Por nombre");
    case ProjectSort::recent: return QCoreApplication::translate("SidebarText", "Los que tienen actividad primero");
    }
    // Only a value outside the three modes gets here, and it gives an empty text.
    return {};
}

Label foldAll(bool anyOpen)
{
    // One open project among many is enough to offer folding; unfolding is offered only once all
    // are closed.
    if (anyOpen)
        return {QCoreApplication::translate("SidebarText", "Plegar todos"),
                QCoreApplication::translate("SidebarText", "Plegar todos los proyectos")};
    return {QCoreApplication::translate("SidebarText", "Desplegar todos"),
            QCoreApplication::translate("SidebarText", "Desplegar todos los proyectos")};
}

QString fresh(int count)
{
    // The singular is a sentence of its own because noun and adjective both change with the
    // number. Zero takes the plural: "0 resultados nuevos".
    return count == 1 ? QCoreApplication::translate("SidebarText", "1 resultado nuevo")
                      : QCoreApplication::translate("SidebarText", "%1 resultados nuevos").arg(count);
}

QString waiting(int count)
{
    // The wording comes from the shared plural helpers, not from this context's translations.
    return Plural::waiting(count);
}

QString moreFolders(int hidden, bool showingAll)
{
    // This case goes first, and the number of hidden folders plays no part in it.
    if (showingAll)
        return QCoreApplication::translate("SidebarText", "Ocultar las carpetas sin agentes");
    // 1 gives "1 carpeta sin agentes" and 4 gives "4 carpetas sin agentes". Zero would read as a
    // plural too, so whether to show the line at all is up to the caller.
    return hidden == 1 ? QCoreApplication::translate("SidebarText", "1 carpeta sin agentes")
                       : QCoreApplication::translate("SidebarText", "%1 carpetas sin agentes").arg(hidden);
}

} // namespace corvane::SidebarText
