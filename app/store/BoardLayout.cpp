/*
 * Maps each board layout to its stored text, its translated name and description and its symbol,
 * and reads and writes the chosen one in the settings. Reading passes the stored text through
 * fromRaw, so one that matches no layout becomes free. migrate builds on current and store to
 * carry over an older true-or-false setting.
 */
#include "store/BoardLayout.h"

#include "store/StoredChoice.h"

#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QVariant>

namespace corvane {

namespace {
const QString kKeepTidy = QStringLiteral("keepTidy");

} // namespace

namespace BoardLayouts {

namespace {

QString tr(const char *text)
{
    // Translations are looked up by this context together with the Spanish source text, which is
    // itself shown when none is found.
    return QCoreApplication::translate("BoardLayout", text);
}

} // namespace

} // namespace BoardLayouts

QString BoardLayouts::rawValue(BoardLayout layout)
{
    // The settings hold these texts: after renaming one, a choice stored under the old text would
    // read back as free.
    switch (layout) {
    case BoardLayout::free: return QStringLiteral("free");
    case BoardLayout::zones: return QStringLiteral("zones");
    case BoardLayout::columns: return QStringLiteral("columns");
    case BoardLayout::status: return QStringLiteral("status");
    case BoardLayout::tabs: return QStringLiteral("tabs");
    }
    return {};
}

BoardLayout BoardLayouts::fromRaw(const QString &raw)
{
    // Searching through rawValue keeps both directions in step. A layout missing from `all` could
    // be stored but would read back as free.
    for (BoardLayout layout : all)
        if (rawValue(layout) == raw)
            return layout;
    return BoardLayout::free;
}

QString BoardLayouts::name(BoardLayout layout)
{
    switch (layout) {
    case BoardLayout::free: return tr("Libre");
    case BoardLayout::zones: return tr("Zonas");
    case BoardLayout::columns: return tr("Columnas");
    case BoardLayout::status: return tr("Por estado");
    case BoardLayout::tabs: return tr("Pestañas por proyecto");
    }
    return {};
}

bool BoardLayouts::drawsZones(BoardLayout layout)
{
    return layout == BoardLayout::zones || layout == BoardLayout::columns;
}

QString BoardLayouts::about(BoardLayout layout)
{
    switch (layout) {
    case BoardLayout::free: return tr("Cada tarjeta se queda donde la dejes");
    case BoardLayout::zones: return tr("Un área por proyecto, con hasta dos tarjetas por fila");
    case BoardLayout::columns: return tr("Una columna por proyecto, una tarjeta bajo otra");
    case BoardLayout::status: return tr("Columnas: te esperan, trabajando, listos y detenidos");
    case BoardLayout::tabs: return tr("Un proyecto a la vez, con pestañas arriba");
    }
    return {};
}

QString BoardLayouts::symbol(BoardLayout layout)
{
    switch (layout) {
    case BoardLayout::free: return QStringLiteral("rectangle.3.offgrid");
    case BoardLayout::zones: return QStringLiteral("square.dashed");
    case BoardLayout::columns: return QStringLiteral("rectangle.split.3x1");
    case BoardLayout::status: return QStringLiteral("list.bullet.rectangle");
    case BoardLayout::tabs: return QStringLiteral("menubar.rectangle");
    }
    return {};
}

BoardLayout BoardLayouts::current(const platform::Defaults &defaults)
{
    return fromRaw(Stored::boardLayout().text(defaults));
}

void BoardLayouts::store(platform::Defaults &defaults, BoardLayout layout)
{
    defaults.setString(Stored::boardLayout().key, rawValue(layout));
}

void BoardLayouts::migrate(platform::Defaults &defaults)
{
    // The old key's presence marks the work as still to do; once it is removed, later calls end
    // here.
    if (!defaults.contains(kKeepTidy))
        return;
    const QString stored = defaults.string(kKeepTidy).toLower();
    const bool isBool = stored == QLatin1String("true") || stored == QLatin1String("false");
    // Any other text stays under its key untouched, and the layout with it.
    if (!isBool)
        return;
    // Only false together with zones changes the layout, to free. With false and columns, or with
    // true, the current layout stands and just the old key goes.
    if (stored == QLatin1String("false") && current(defaults) == BoardLayout::zones)
        store(defaults, BoardLayout::free);
    // Removed after the layout is stored, so the old value is not dropped before its replacement
    // is set.
    defaults.remove(kKeepTidy);
}

} // namespace corvane
