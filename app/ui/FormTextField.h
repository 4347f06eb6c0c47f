#pragma once

#include <QPlainTextEdit>

namespace corvane {

// A text field of several lines that is one field of a form: Return submits the form, as it
// would from any other field, and Shift+Return starts a new line. What submitting does, and
// whether it may, is the form's: the field never takes Return as a line break. Tab and
// Ctrl+Tab go on to the next field and Shift+Tab back to the one before, as from any other
// field: a form's text never holds a typed tab.
class FormTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FormTextField(QWidget *parent = nullptr);

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace corvane
