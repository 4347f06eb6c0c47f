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
    // dbusmenu writes a plain "_" as "__", and reads "_" before a character as the mark of the
    // row's key, which the panel underlines. Qt's export turns a text's first "&" into that
    // mark, and reads no "&&": before a text with an "&" goes one that marks a left-to-right
    // mark, which has no width to underline and no key to press, so every "&" of the text shows
    // as written and nothing is underlined.
    label.replace(u'_', QStringLiteral("__"));
    if (label.contains(u'&'))
        label.prepend(QStringLiteral("&\u200E"));
    return label;
}

} // namespace corvane
