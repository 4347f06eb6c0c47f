/*
 * Lays out a dialog from shared parts: a text and the permission rows form its content, a row of
 * buttons sits beside it, and a SheetScaffold frames both. The constructor with only a parent
 * forwards to the one that takes a SystemAccess, so the widgets are built in one place. The
 * buttons end in accept() or reject() and Escape in reject(), so the outcome reaches the caller
 * through QDialog's own result.
 */
#include "settings/AccessIntroSheet.h"

#include "settings/PermissionPane.h"
#include "settings/SystemAccess.h"
#include "ui/Keys.h"
#include "ui/PillButton.h"
#include "ui/SettingsBlocks.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

AccessIntroSheet::AccessIntroSheet(QWidget *parent) : AccessIntroSheet(SystemAccess::shared(), parent)
{
}

AccessIntroSheet::AccessIntroSheet(SystemAccess &access, QWidget *parent) : QDialog(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *why = new ToneLabel(tr("Corvane te avisa cuando un agente te espera o termina. Para eso necesita un servidor "
                                 "de notificaciones en tu escritorio, y para el dictado, un micrófono."),
                              TextSize::body, QFont::Normal, BUI::text2);
    why->setWordWrap(true);
    column->addWidget(why);
    SettingsGroup *rows = PermissionPane::rows(access);
    rows->setInSheet();
    column->addWidget(rows);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    // Return runs "Continuar" whichever button has the focus: the others take Space, never Return.
    if (QPushButton *open = PermissionPane::systemSettingsButton()) {
        // In a QDialog a push button is auto-default unless told otherwise, and an auto-default
        // button takes over Return while it has the focus.
        open->setAutoDefault(false);
        row->addWidget(open);
    }
    auto *later = new PillButton(tr("Más tarde"), PillButton::Kind::soft);
    later->setAutoDefault(false);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(later);
    auto *go = new PillButton(tr("Continuar"), PillButton::Kind::primary);
    go->setDefault(true);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(go);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog is held at its size hint, so the user cannot resize it and it follows its content
    // when that grows.
    layout->setSizeConstraint(QLayout::SetFixedSize); // as tall as what it says
    // Two rows never need to scroll.
    layout->addWidget(new SheetScaffold(
        {.title = tr("Antes de empezar"), .width = 540, .scrolls = false, .content = content, .buttons = buttons},
        this));
    closesOnEscape(this, [this] { reject(); });
}

} // namespace corvane
