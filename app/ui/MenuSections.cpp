#include "ui/MenuSections.h"

#include "ui/MenuCheckStyle.h"

#include <QMenu>

#include <algorithm>

namespace corvane {

QAction *addMenuSection(QMenu *menu, const QString &title, MenuFace face)
{
    if (face == MenuFace::exported) {
        menu->addSeparator();
        QAction *row = menu->addAction(menuLabel(title, face));
        row->setEnabled(false);
        return row;
    }
    if (!qobject_cast<MenuCheckStyle *>(menu->style()))
        MenuCheckStyle::install(menu);
    if (menu->actions().isEmpty()) {
        QMargins margins = menu->contentsMargins();
        margins.setTop(std::max(margins.top(), 4));
        menu->setContentsMargins(margins);
    }
    return menu->addSection(title);
}

QString menuLabel(const QString &text, MenuFace face)
{
    QString label = text;
    if (face == MenuFace::drawn)
        return label.replace(u'&', QStringLiteral("&&"));
    // dbusmenu writes a plain "_" as "__". Qt's export turns the first "&" into "_", the
    // panel's mark that shows the next character underlined: an "&" put before the text's
    // first one takes that turn and marks the "&" itself, so every "&" shows as written.
    label.replace(u'_', QStringLiteral("__"));
    if (const qsizetype first = label.indexOf(u'&'); first >= 0)
        label.insert(first, u'&');
    return label;
}

} // namespace corvane
