#include "ui/MenuSections.h"

#include "ui/MenuCheckStyle.h"

#include <QMenu>

#include <algorithm>

namespace corvane {

QAction *addMenuSection(QMenu *menu, const QString &title)
{
    if (!qobject_cast<MenuCheckStyle *>(menu->style()))
        MenuCheckStyle::install(menu);
    if (menu->actions().isEmpty()) {
        QMargins margins = menu->contentsMargins();
        margins.setTop(std::max(margins.top(), 4));
        menu->setContentsMargins(margins);
    }
    return menu->addSection(title);
}

} // namespace corvane
