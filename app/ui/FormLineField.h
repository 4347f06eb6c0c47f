#pragma once

#include <QLineEdit>

namespace corvane {

// A text field of one line that is one field of a form: Return and Shift+Return both finish it
// and submit the form, as a name field does anywhere. With one line there is no line to
// start, so Shift+Return never falls through to nothing.
class FormLineField : public QLineEdit {
    Q_OBJECT
public:
    explicit FormLineField(QWidget *parent = nullptr);
    explicit FormLineField(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace corvane
