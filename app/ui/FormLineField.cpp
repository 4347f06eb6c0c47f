#include "ui/FormLineField.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace corvane {

FormLineField::FormLineField(QWidget *parent) : QLineEdit(parent)
{
}

FormLineField::FormLineField(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
}

void FormLineField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        // A dialog takes only a plain Return for its default button: hand the field, and what
        // it leaves to its form, the plain key.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QCoreApplication::sendEvent(this, &plain);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace corvane
