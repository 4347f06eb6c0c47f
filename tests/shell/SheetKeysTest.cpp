// Return and Escape on every sheet of the main window, built by the window's own factories:
// Return presses the sheet's default action, never "Cancelar" nor a destructive one, whichever
// button had the focus; Escape closes the sheet. (Return in each field of the routine editor is
// tried in its own test.)

#include "../store/StoreFixture.h"

#include "shell/ShellViews.h"
#include "support/FakeRunner.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <memory>

namespace corvane::test {
namespace {

class SheetKeysTest : public StoreTest {
protected:
    SheetKeysTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        Snapshot snapshot = snapshotOf({agent(QStringLiteral("a1"), Status::ready)});
        Routine routine;
        routine.id = QStringLiteral("r1");
        routine.name = QStringLiteral("Nocturna");
        routine.projectId = QStringLiteral("p1");
        routine.prompt = QStringLiteral("revisa los PRs");
        routine.schedule.kind = QStringLiteral("daily");
        routine.into = QStringLiteral("new_agent");
        routine.enabled = true;
        snapshot.routines = QList<Routine>{routine};
        store->apply(snapshot);
    }

    // The button Return presses: the dialog's first shown default button.
    static QPushButton *returnButton(QDialog &sheet)
    {
        for (QPushButton *button : sheet.findChildren<QPushButton *>())
            if (button->isDefault() && button->isVisible())
                return button;
        return nullptr;
    }

    FakeRunner runner;
    ShellViews views = ShellViews::built();
};

TEST_F(SheetKeysTest, ReturnPressesTheDefaultActionAndEscapeCloses)
{
    ConfirmRequest asking;
    asking.title = QStringLiteral("¿Publicar?");
    asking.action = QStringLiteral("Publicar");
    ConfirmRequest deleting = asking;
    deleting.title = QStringLiteral("¿Eliminar la tarea «Nocturna»?");
    deleting.action = QStringLiteral("Eliminar tarea");
    deleting.destructive = true;
    RoutineRequest editing;
    editing.routine = store->snapshot.peek().routines->at(0);
    const struct {
        const char *sheet;
        SheetRequest request;
        QString returnTitle; // empty: Return presses nothing
    } cases[] = {
        {"new agent", NewAgentRequest{}, QStringLiteral("Lanzar agente")},
        {"confirm", asking, QStringLiteral("Publicar")},
        {"destructive confirm", deleting, QString()},
        {"sign-in", LoginRequest{QStringLiteral("s1"), QStringLiteral("nadie")}, QStringLiteral("Cerrar")},
        {"remote folder", RemoteFolderRequest{}, QStringLiteral("Agregar")},
        {"access intro", AccessIntroRequest{}, QStringLiteral("Continuar")},
        {"new routine", RoutineRequest{}, QStringLiteral("Programar")},
        {"routine", editing, QStringLiteral("Guardar")},
        {"layout guide", LayoutGuideRequest{}, QStringLiteral("Usar Libre")},
        {"shortcuts", ShortcutsRequest{}, QStringLiteral("Listo")},
        {"profile", ProfileRequest{QStringLiteral("a1")}, QStringLiteral("Listo")},
    };
    for (const auto &each : cases) {
        const std::unique_ptr<QDialog> sheet(views.sheets.build(*store, each.request, nullptr));
        ASSERT_TRUE(sheet) << each.sheet;
        sheet->show();
        QApplication::processEvents();
        // Through every button and back: a button that had the focus keeps no hold on Return.
        for (QPushButton *button : sheet->findChildren<QPushButton *>())
            if (button->isVisible())
                button->setFocus(Qt::TabFocusReason);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet->focusWidget() ? sheet->focusWidget() : sheet.get(), &tab);
        QApplication::processEvents();
        QPushButton *pressed = returnButton(*sheet);
        EXPECT_EQ((pressed ? pressed->text() : QString()).toStdString(), each.returnTitle.toStdString()) << each.sheet;

        // What a control leaves of Escape (a terminal keeps it for its program) reaches the sheet.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet.get(), &escape);
        EXPECT_FALSE(sheet->isVisible()) << each.sheet << ": Escape";
    }
}

} // namespace
} // namespace corvane::test
