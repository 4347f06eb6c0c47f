// Return and Escape on every sheet of the main window, built by the window's own factories:
// Return presses the sheet's default action, never "Cancelar" nor a destructive one, whichever
// button had the focus; Escape closes the sheet. (Return in each field of the routine editor is
// tried in its own test.)

#include "../store/StoreFixture.h"

#include "shell/ShellViews.h"
#include "support/FakeRunner.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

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

    struct SheetCase {
        const char *sheet;
        SheetRequest request;
        QString returnTitle; // empty: Return presses nothing
    };

    // Every sheet of the main window, and the title of the button Return presses on it.
    std::vector<SheetCase> sheetCases() const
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
        return {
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
    }

    FakeRunner runner;
    ShellViews views = ShellViews::built();
};

TEST_F(SheetKeysTest, ReturnPressesTheDefaultActionAndEscapeCloses)
{
    for (const SheetCase &each : sheetCases()) {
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

// Every text field of every sheet, by the keys a user types into it: Tab and Ctrl+Tab leave a
// field of several lines as they leave any other, and never type a tab; Shift+Return in a field
// of one line does what Return does there (a name has no line to break).
TEST_F(SheetKeysTest, TabLeavesEveryTextFieldAndShiftReturnInALineDoesWhatReturnDoes)
{
    const auto fields = [](QDialog &sheet) {
        QList<QWidget *> found;
        for (QWidget *w : sheet.findChildren<QWidget *>()) {
            // The line inside a time or number picker is the picker's, not a text field.
            const auto *line = qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ? nullptr
                                                                                   : qobject_cast<QLineEdit *>(w);
            const auto *text = qobject_cast<QPlainTextEdit *>(w);
            if (w->isVisible() && ((line && !line->isReadOnly()) || (text && !text->isReadOnly())))
                found << w;
        }
        return found;
    };
    for (const SheetCase &each : sheetCases()) {
        const auto open = [&] {
            std::unique_ptr<QDialog> sheet(views.sheets.build(*store, each.request, nullptr));
            sheet->show();
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get())) << each.sheet;
            // What the sheet asks of the runner on its own (a folder listing) is not a key's.
            EXPECT_TRUE(runner.waitForAnswers()) << each.sheet;
            return sheet;
        };
        const qsizetype count = fields(*open()).size();
        for (qsizetype i = 0; i < count; ++i) {
            const auto sheet = open();
            QWidget *field = fields(*sheet).at(i);
            const std::string where = std::string(each.sheet) + ", field " + std::to_string(i) + " ("
                + field->metaObject()->className() + ")";
            if (auto *text = qobject_cast<QPlainTextEdit *>(field)) {
                for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
                    text->setFocus(Qt::MouseFocusReason);
                    QTest::keyClick(text, Qt::Key_Tab, modifiers);
                    EXPECT_FALSE(text->hasFocus()) << where;
                    EXPECT_FALSE(text->toPlainText().contains(u'\t')) << where;
                }
                continue;
            }
            // What Return does in this field, on a sheet of its own, against what Shift+Return does.
            const auto outcome = [&](QDialog &on, Qt::KeyboardModifiers modifiers) {
                QWidget *line = fields(on).at(i);
                line->setFocus(Qt::MouseFocusReason);
                const qsizetype before = runner.requests().size();
                QTest::keyClick(line, Qt::Key_Return, modifiers);
                QApplication::processEvents();
                EXPECT_TRUE(runner.waitForAnswers());
                std::string sent = on.isVisible() ? "open" : "closed";
                for (const RecordedRequest &request : runner.requests().mid(before))
                    sent += ", " + request.method.toStdString() + ' ' + request.path.toStdString();
                return sent;
            };
            const auto plain = outcome(*sheet, Qt::NoModifier);
            const auto again = open();
            EXPECT_EQ(outcome(*again, Qt::ShiftModifier), plain) << where;
        }
    }
}

} // namespace
} // namespace corvane::test
