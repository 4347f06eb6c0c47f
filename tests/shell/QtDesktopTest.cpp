// The Store's window services on a real (offscreen) widget application.
#include "shell/QtDesktop.h"
#include "link/Observation.h"
#include "shell/DesktopServices.h"
#include "store/StoreServices.h"
#include "support/StubCanvas.h"
#include "ui/ConfirmSheet.h"
#include "ui/PillButton.h"
#include "updates/UpdateSetup.h"

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class BoardView final : public test::StubCanvas {
public:
    QWidget *widget = nullptr;

    QWidget *view() const override { return widget; }
};

// Once the question is up, presses the button titled `title` (and types `text` first).
void answerWith(const QString &title, const QString &text = {})
{
    QTimer::singleShot(0, [title, text] {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            if (auto *field = box->findChild<QLineEdit *>(); field && !text.isNull())
                field->setText(text);
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == title)
                    button->click();
            }
        }
    });
}

} // namespace

TEST(QtDesktop, AConfirmationGoesInTheBoardsWindowOnlyWhenThatWindowIsFree)
{
    QtDesktop desktop;
    BoardView board;
    EXPECT_FALSE(desktop.canShowSheet(nullptr));
    EXPECT_FALSE(desktop.canShowSheet(&board)) << "a board without a view";

    QWidget window;
    board.widget = new QWidget(&window);
    EXPECT_FALSE(desktop.canShowSheet(&board)) << "a window that is not shown";
    window.show();
    EXPECT_TRUE(desktop.canShowSheet(&board));

    QDialog sheet(&window);
    sheet.show();
    EXPECT_FALSE(desktop.canShowSheet(&board)) << "the window already has a sheet";
}

// The other choice (pausing a routine instead of deleting it) is offered too: it runs its own
// step and, like "Cancelar", is not the action.
TEST(QtDesktop, AnAlertIsTrueOnlyForTheActionAndOffersTheOtherChoice)
{
    QtDesktop desktop;
    int paused = 0;
    const auto pause = [&paused] { return ConfirmRequest::Other{QStringLiteral("Pausar"), [&paused] { ++paused; }}; };
    const struct {
        const char *press;
        bool answer;
        int paused;
    } cases[] = {{"Eliminar", true, 0}, {"Cancelar", false, 0}, {"Pausar", false, 1}};
    for (const auto &each : cases) {
        paused = 0;
        answerWith(QString::fromUtf8(each.press));
        EXPECT_EQ(QCoro::waitFor(desktop.alert(QStringLiteral("¿Eliminar?"), QStringLiteral("<b>Se borra</b>"), {},
                                               QStringLiteral("Eliminar"), true, pause(), {})),
                  each.answer)
            << each.press;
        EXPECT_EQ(paused, each.paused) << each.press;
    }
}

// Return takes the alert's action only when it destroys nothing (a second Return must never
// delete); Escape always cancels.
TEST(QtDesktop, ReturnTakesAnAlertsActionOnlyWhenItDestroysNothing)
{
    QtDesktop desktop;
    const struct {
        bool destructive;
        Qt::Key key;
        bool answer;
    } cases[] = {{false, Qt::Key_Return, true},
                 {true, Qt::Key_Return, false},
                 {false, Qt::Key_Escape, false},
                 {true, Qt::Key_Escape, false}};
    for (const auto &each : cases) {
        QTimer::singleShot(0, [key = each.key] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                QWidget *focused = box->focusWidget() ? box->focusWidget() : box;
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(focused, &press);
                // A key the alert did not take leaves it unanswered: close it rather than hang.
                if (box->isVisible())
                    box->reject();
            }
        });
        EXPECT_EQ(QCoro::waitFor(desktop.alert(QStringLiteral("¿Eliminar la tarea «Nocturna»?"), QString(), {},
                                               QStringLiteral("Eliminar tarea"), each.destructive, std::nullopt, {})),
                  each.answer)
            << (each.destructive ? "destructive, " : "") << QKeySequence(each.key).toString().toStdString();
    }
}

// Asked from the settings window, the question to remove an account (a short title, a message of
// two sentences) reads its message across the alert, not down a narrow column under the title.
TEST(QtDesktop, AnAlertsMessageReadsAcrossItNotDownAColumn)
{
    QtDesktop desktop;
    QWidget settings;
    settings.resize(860, 620);
    settings.show();
    QApplication::setActiveWindow(&settings);
    for (const char *name : {"Casa", "حساب الفريق", "Trabajo del equipo de plataforma"}) {
        SCOPED_TRACE(name);
        int lines = 0;
        QTimer::singleShot(0, [&lines] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                const auto *message = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
                lines = message ? message->height() / message->fontMetrics().lineSpacing() : -1;
                box->reject();
            }
        });
        EXPECT_FALSE(
            QCoro::waitFor(desktop.alert(QStringLiteral("¿Eliminar %1?").arg(QString::fromUtf8(name)),
                                         QStringLiteral("Corvane olvidará esta cuenta. Tu suscripción no cambia."), {},
                                         QStringLiteral("Eliminar"), true, std::nullopt, {})));
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 2);
    }
}

// Asked outside the board (from the settings window), a question with facts still shows each
// fact with its symbol, in a sheet on the window in front, and answers as the alert does.
TEST(QtDesktop, AnAlertWithFactsShowsThemWithTheirSymbols)
{
    QtDesktop desktop;
    QWidget settings;
    settings.show();
    QApplication::setActiveWindow(&settings);
    const std::vector<ConfirmRequest::Fact> facts{
        {.symbol = QStringLiteral("laptopcomputer"), .text = QStringLiteral("Es el que estás usando."), .warns = true},
        {.symbol = QStringLiteral("key"), .text = QStringLiteral("Se borra su clave.")}};
    for (const bool confirm : {true, false}) {
        QStringList shown;
        QTimer::singleShot(0, [&shown, confirm] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *sheet = qobject_cast<ConfirmSheet *>(widget);
                if (!sheet || !sheet->isVisible())
                    continue;
                for (const ConfirmRequest::Fact &fact : sheet->request().facts)
                    shown << fact.symbol + u' ' + fact.text;
                (confirm ? sheet->actionButton() : sheet->cancelButton())->click();
            }
        });
        EXPECT_EQ(QCoro::waitFor(desktop.alert(QStringLiteral("¿Quitar «Taller»?"), QString(), facts,
                                               QStringLiteral("Quitar servidor"), true, std::nullopt, {})),
                  confirm);
        EXPECT_EQ(shown,
                  (QStringList{QStringLiteral("laptopcomputer Es el que estás usando."),
                               QStringLiteral("key Se borra su clave.")}));
    }
}

TEST(QtDesktop, TheRenamePromptGivesTheTypedNameOrNothing)
{
    QtDesktop desktop;
    answerWith(QStringLiteral("Renombrar"), QStringLiteral("Nuevo"));
    EXPECT_EQ(QCoro::waitFor(desktop.askName(QStringLiteral("Renombrar a1"), QString(), QStringLiteral("a1"), {})),
              QStringLiteral("Nuevo"));
    answerWith(QStringLiteral("Cancelar"), QStringLiteral("Otro"));
    EXPECT_EQ(QCoro::waitFor(desktop.askName(QStringLiteral("Renombrar a1"), QString(), QStringLiteral("a1"), {})),
              std::nullopt);
}

// The name is one line: Shift+Return renames as Return does, from the keypad too.
TEST(QtDesktop, TheRenamePromptTakesReturnAndShiftReturnAlike)
{
    QtDesktop desktop;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Return, Qt::ShiftModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier}};
    for (const auto &each : keys) {
        QTimer::singleShot(0, [each] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                auto *field = box->findChild<QLineEdit *>();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("Nuevo"));
                QTest::keyClick(field, each.key, each.modifiers);
                // A key the prompt did not take leaves it unanswered: close it rather than hang.
                if (box->isVisible())
                    box->reject();
            }
        });
        const std::optional<QString> named = QCoro::waitFor(
            desktop.askName(QStringLiteral("Renombrar a1"), QString(), QStringLiteral("a1"), {}));
        EXPECT_EQ(named.value_or(QStringLiteral("(nada)")).toStdString(), "Nuevo")
            << QKeySequence(each.key | each.modifiers).toString().toStdString();
    }
}

// As in an alert with a field of its own: the texts, then the field, which takes the keys at
// once, then the buttons.
TEST(QtDesktop, TheRenamePromptsFieldSitsBetweenItsTextsAndItsButtons)
{
    QtDesktop desktop;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            box->adjustSize();
            const auto frame = [box](const QWidget *part) { return QRect(part->mapTo(box, QPoint()), part->size()); };
            QLineEdit *field = box->findChild<QLineEdit *>();
            QRect texts;
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                if (label->isVisible() && !label->text().isEmpty())
                    texts |= frame(label);
            }
            QRect buttons;
            for (const QAbstractButton *button : box->buttons())
                buttons |= frame(button);
            EXPECT_EQ(field->size(), QSize(260, 24));
            EXPECT_GE(frame(field).top(), texts.bottom());
            EXPECT_LE(frame(field).bottom(), buttons.top());
            EXPECT_EQ(box->focusWidget(), field);
            checked = true;
            box->reject();
        }
    });
    EXPECT_EQ(QCoro::waitFor(desktop.askName(QStringLiteral("Renombrar a1"),
                                             QStringLiteral("Si lo dejas como está, Claude le sigue poniendo nombre."),
                                             QStringLiteral("a1"), {})),
              std::nullopt);
    EXPECT_TRUE(checked);
}

// A question about something the runner takes away while it is open closes unanswered: the alert,
// the sheet an alert with facts shows, and the rename prompt.
TEST(QtDesktop, AQuestionWhoseSubjectGoesClosesUnanswered)
{
    QtDesktop desktop;
    Observed<bool> there{true};
    const auto holds = [&there] { return there.get(); };
    const auto goesAway = [&there] {
        QTimer::singleShot(0, [&there] { there.set(false); });
        // Were it still open past this, it would wait for an answer that never comes.
        QTimer::singleShot(5000, [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                    dialog->reject();
        });
    };
    const std::vector<ConfirmRequest::Fact> facts{{.symbol = QStringLiteral("terminal"), .text = QStringLiteral("x")}};
    for (const bool withFacts : {false, true}) {
        there.set(true);
        goesAway();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(QCoro::waitFor(desktop.alert(QStringLiteral("¿Eliminar «a1»?"), QString(),
                                                  withFacts ? facts : std::vector<ConfirmRequest::Fact>{},
                                                  QStringLiteral("Eliminar agente"), true, std::nullopt, holds)));
        EXPECT_LT(clock.elapsed(), 4000) << (withFacts ? "the sheet" : "the alert") << " stayed open";
    }
    there.set(true);
    goesAway();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(desktop.askName(QStringLiteral("Renombrar a1"), QString(), QStringLiteral("a1"), holds)),
              std::nullopt);
    EXPECT_LT(clock.elapsed(), 4000) << "the rename prompt stayed open";
}

TEST(QtDesktop, UndoStepsRunOnlyWhenUndone)
{
    QtDesktop desktop;
    int undone = 0;
    desktop.registerUndo(QStringLiteral("Archivar los revisados"), [&] { ++undone; }); // no stack yet: dropped
    QUndoStack stack;
    desktop.setUndoStack(&stack);
    desktop.registerUndo(QStringLiteral("Archivar los revisados"), [&] { ++undone; });
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Archivar los revisados"));
    stack.undo();
    EXPECT_EQ(undone, 1);
    stack.redo();
    EXPECT_EQ(undone, 1);
}

// A remote runner older than this program is told only by a build that can offer the update:
// one with a feed and the key that vouches for it.
TEST(DesktopServicesTest, TheServerIsCalledBehindOnlyWhereUpdatesCanBeOffered)
{
    const QUrl feed(QStringLiteral("https://corvane.example/feed.xml"));
    EXPECT_TRUE(desktopServices(UpdateSource{feed, "clave pública", {}, {}}).updateFeed);
    EXPECT_FALSE(desktopServices(UpdateSource{feed, {}, {}, {}}).updateFeed);
    EXPECT_FALSE(desktopServices(UpdateSource{}).updateFeed);
    EXPECT_EQ(desktopServices(UpdateSource{}).currentVersion, currentVersion());
}
