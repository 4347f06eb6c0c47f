#include "ui/FormTextField.h"

#include <QKeyEvent>

namespace corvane {

FormTextField::FormTextField(QWidget *parent) : QPlainTextEdit(parent)
{
}

void FormTextField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace corvane
