#include "ui/FormTextField.h"

#include <QKeyEvent>

namespace corvane {

FormTextField::FormTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab and Shift+Tab then reach the focus chain before the text does.
    setTabChangesFocus(true);
}

void FormTextField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    // With Ctrl the focus chain passes the key on; the text would take it as a tab.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace corvane
