#pragma once

#include <QObject>

class QLineEdit;

namespace corvane {

// Keeps a field's hint whole where it can: while the field is empty its font shrinks, a pixel
// at a time and no smaller than 9, until the hint fits the room for text; typed text keeps
// the field's own size. It follows the field's size and text; after a new hint, call fit().
class FittedHint : public QObject {
    Q_OBJECT
public:
    // `size`: the field's own text size.
    FittedHint(QLineEdit *field, qreal size);

    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    qreal m_size;
};

} // namespace corvane
