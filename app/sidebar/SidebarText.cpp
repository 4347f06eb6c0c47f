#include "sidebar/SidebarText.h"

#include "link/Plural.h"

namespace corvane::SidebarText {

Label navigation(const NavRow &row)
{
    if (std::holds_alternative<NavRow::All>(row.value))
        return {QStringLiteral("Todos los agentes"), {}};
    const auto *page = std::get_if<NavRow::PageRow>(&row.value);
    if (!page)
        return {};
    switch (page->page) {
    case Page::board: return {QStringLiteral("Todos los agentes"), {}};
    case Page::inbox:
        return {QStringLiteral("Te esperan"),
                QStringLiteral("Los agentes que esperan tu respuesta, para contestar sin ir tarjeta por tarjeta")};
    case Page::activity:
        return {QStringLiteral("Actividad"), QStringLiteral("Lo que tus agentes y tú hicieron en el último año")};
    case Page::sessions:
        return {QStringLiteral("Conversaciones"),
                QStringLiteral("Todas las conversaciones de tus proyectos, para retomarlas")};
    case Page::routines: return {QStringLiteral("Programadas"), QStringLiteral("Las tareas que corren solas")};
    }
    return {};
}

QString sortChoice(ProjectSort sort)
{
    switch (sort) {
    case ProjectSort::manual: return QStringLiteral("A mano (arrástralos)");
    case ProjectSort::name: return QStringLiteral("Por nombre");
    case ProjectSort::recent: return QStringLiteral("Los que tienen actividad primero");
    }
    return {};
}

Label foldAll(bool anyOpen)
{
    if (anyOpen)
        return {QStringLiteral("Plegar todos"), QStringLiteral("Plegar todos los proyectos")};
    return {QStringLiteral("Desplegar todos"), QStringLiteral("Desplegar todos los proyectos")};
}

QString fresh(int count)
{
    return count == 1 ? QStringLiteral("1 resultado nuevo") : QStringLiteral("%1 resultados nuevos").arg(count);
}

QString waiting(int count)
{
    return Plural::waiting(count);
}

QString moreFolders(int hidden, bool showingAll)
{
    if (showingAll)
        return QStringLiteral("Ocultar las carpetas sin agentes");
    return hidden == 1 ? QStringLiteral("1 carpeta sin agentes")
                       : QStringLiteral("%1 carpetas sin agentes").arg(hidden);
}

} // namespace corvane::SidebarText
