#pragma once

#include "ui/Theme.h"

#include <QStringList>
#include <QWidget>

namespace corvane::test {

// What under `root` still shows a grey or line colour of the light look (a colour resolved
// once, when it was built), as "class: text" entries; empty when everything followed the look.
inline QStringList lightLeftovers(const QWidget &root)
{
    const QList<QColor> light{BUI::text2.resolve(false), BUI::text3.resolve(false), BUI::line.resolve(false)};
    QStringList left;
    for (const QWidget *widget : root.findChildren<QWidget *>())
        if (widget->isVisibleTo(&root) && light.contains(widget->palette().color(QPalette::WindowText)))
            left << QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(": ")
                    + widget->property("text").toString();
    return left;
}

} // namespace corvane::test
