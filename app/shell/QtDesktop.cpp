#include "shell/QtDesktop.h"

#include "platform/FileManager.h"
#include "store/CanvasHost.h"
#include "ui/ClosesWithSubject.h"
#include "ui/ConfirmSheet.h"
#include "ui/FormLineField.h"
#include "ui/ShowInFront.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include <QCoroFuture>
#include <QPromise>

#include <memory>

namespace corvane {

namespace {

// Without a widget application (the terminal-only entry) there are no windows to ask in.
bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The window a question attaches to: a dialog already shown over the active
// window, else the active window; none when the application has no window in
// front. A window on its way out (hidden, awaiting deletion) is no anchor: it
// would take the question down with it.
QWidget *anchorWindow()
{
    for (QWidget *candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (candidate && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// Whether `window` is one of the sheets of a window: a dialog of ours attached to it, not an alert.
bool isSheet(const QWidget *window)
{
    return qobject_cast<const QDialog *>(window) && !qobject_cast<const QMessageBox *>(window)
        && window->parentWidget();
}

// Runs a dialog window-modally (or on its own without a window) and waits for
// its result; a dialog destroyed unanswered (its window closed) counts as rejected.
QCoro::Task<int> ask(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    const auto settle = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QFuture<int> answered = promise->future();
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await answered;
    if (guard)
        guard->deleteLater();
    co_return result;
}

// QMessageBox has no accessory slot: `accessory` takes the buttons' row, under the texts and
// in their column, and the buttons move down a row.
void putAboveButtons(QMessageBox *box, QWidget *accessory)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    auto *buttons = box->findChild<QDialogButtonBox *>();
    auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int buttonsAt = grid && buttons ? grid->indexOf(buttons) : -1;
    const int textAt = grid && text ? grid->indexOf(text) : -1;
    if (buttonsAt < 0 || textAt < 0) {
        box->layout()->addWidget(accessory);
        return;
    }
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(buttonsAt, &row, &column, &rows, &columns);
    int textRow = 0;
    int textColumn = 0;
    int textRows = 0;
    int textColumns = 0;
    grid->getItemPosition(textAt, &textRow, &textColumn, &textRows, &textColumns);
    grid->removeWidget(buttons);
    grid->addWidget(accessory, row, textColumn, 1, textColumns);
    grid->addWidget(buttons, row + 1, column, rows, columns);
}

// QMessageBox takes its width from the title and lets the message, which it wraps, be as narrow as
// its longest word: under a short title ("¿Eliminar Casa?") the message runs down a column of a
// few words a line. It reads across instead: as wide as its one line, up to the width of the
// texts of the board's own confirmation sheet.
void readAcross(QMessageBox *box)
{
    if (auto *message = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setMinimumWidth(
            std::min(ConfirmSheet::kTextWidth, message->fontMetrics().horizontalAdvance(message->text()) + 1));
}

} // namespace

bool QtDesktop::isActive() const
{
    return hasWindows() && QApplication::applicationState() == Qt::ApplicationActive;
}

void QtDesktop::activate()
{
    // The application comes to the front through the window it brought there last: the window
    // active now may be the one a command just asked to leave the front (Ajustes, when
    // "Buscar ahora" brings up the main window, which a desktop activates a moment later).
    if (!hasWindows())
        return;
    if (QWidget *window = lastShownInFront())
        showInFront(window);
}

void QtDesktop::beep()
{
    if (hasWindows())
        QApplication::beep();
}

void QtDesktop::openUrl(const QUrl &url)
{
    if (hasWindows() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        QDesktopServices::openUrl(url);
}

void QtDesktop::showInFileManager(const QString &path)
{
    if (hasWindows())
        platform::showInFileManager(path);
}

bool QtDesktop::canShowSheet(const CanvasHost *canvas) const
{
    QWidget *board = canvas && hasWindows() ? canvas->view() : nullptr;
    QWidget *window = board ? board->window() : nullptr;
    if (!window || !window->isVisible())
        return false;
    // A dialog of its own already open on that window counts as an attached sheet.
    for (const QDialog *dialog : window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            return false;
    }
    QWidget *front = QApplication::activeWindow();
    return !front || front == window;
}

QCoro::Task<bool> QtDesktop::alert(QString title, QString message, std::vector<ConfirmRequest::Fact> facts,
                                   QString action, bool destructive, std::optional<ConfirmRequest::Other> other,
                                   std::function<bool()> holds)
{
    if (!hasWindows())
        co_return false;
    QWidget *anchor = anchorWindow();
    if (!facts.empty() || isSheet(anchor)) {
        // A message box has no room for the facts' symbols, and a question asked from one of the
        // window's sheets (deleting a routine from its editor) reads as the same question asked
        // from the board: the board's own sheet, over the sheet or window in front. The sheet
        // runs the other choice itself.
        auto answer = std::make_shared<bool>(false);
        ConfirmRequest request([answer](bool value) { *answer = value; }, std::move(title), std::move(message),
                               std::move(facts), std::move(action), destructive, std::move(other));
        request.holds = std::move(holds);
        co_await ask(new ConfirmSheet(std::move(request), anchor));
        co_return *answer;
    }
    auto *box = new QMessageBox(anchor);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    readAcross(box);
    QPushButton *confirm = box->addButton(action, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *otherButton = other ? box->addButton(other->label, QMessageBox::ActionRole) : nullptr;
    QPushButton *cancel = box->addButton(QCoreApplication::translate("QtDesktop", "Cancelar"), QMessageBox::RejectRole);
    // Return takes the action only when it destroys nothing: a second Return must never delete.
    box->setDefaultButton(destructive ? cancel : confirm);
    box->setEscapeButton(cancel);
    QPointer<QPushButton> confirmButton(confirm);
    QPointer<QPushButton> otherChoice(otherButton);
    QPointer<QMessageBox> guard(box);
    if (holds)
        ClosesWithSubject::install(box, std::move(holds));
    co_await ask(box);
    if (!guard)
        co_return false;
    if (otherChoice && guard->clickedButton() == otherChoice.data()) {
        other->run();
        co_return false;
    }
    co_return confirmButton && guard->clickedButton() == confirmButton.data();
}

QCoro::Task<std::optional<QString>> QtDesktop::askName(QString title, QString text, QString current,
                                                       std::function<bool()> holds)
{
    if (!hasWindows())
        co_return std::nullopt;
    auto *box = new QMessageBox(anchorWindow());
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(text);
    auto *field = new FormLineField(current);
    field->setPlaceholderText(QCoreApplication::translate("QtDesktop", "Nombre"));
    field->setFixedSize(260, 24);
    putAboveButtons(box, field);
    QPushButton *renameButton = box->addButton(QCoreApplication::translate("QtDesktop", "Renombrar"),
                                               QMessageBox::AcceptRole);
    box->addButton(QCoreApplication::translate("QtDesktop", "Cancelar"), QMessageBox::RejectRole);
    box->setDefaultButton(renameButton);
    field->setFocus();
    QPointer<QMessageBox> guard(box);
    QPointer<QLineEdit> typed(field);
    if (holds)
        ClosesWithSubject::install(box, std::move(holds));
    QPointer<QPushButton> confirmButton(renameButton);
    co_await ask(box);
    if (!guard || !typed || guard->clickedButton() != confirmButton.data())
        co_return std::nullopt;
    co_return typed->text();
}

void QtDesktop::registerUndo(const QString &name, std::function<void()> undo)
{
    if (!m_undo)
        return;
    // Undo only: the step's redo (run when pushed) does nothing, and nothing is redone later.
    class Step final : public QUndoCommand {
    public:
        Step(const QString &name, std::function<void()> undo) : QUndoCommand(name), m_undo(std::move(undo)) {}
        void undo() override { m_undo(); }
        void redo() override {}

    private:
        std::function<void()> m_undo;
    };
    m_undo->push(new Step(name, std::move(undo)));
}

} // namespace corvane
