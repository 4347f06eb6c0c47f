#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace corvane {

// A soft capsule with a minus button, a caller-given text and a plus button
// that step a number by 1 within a closed range. The text never comes from
// the value: the owner formats it.
class PillStepper : public QWidget {
    Q_OBJECT
public:
    PillStepper(double lower, double upper, QWidget *parent = nullptr);

    // The value one step down or up, kept within [lower, upper].
    static double stepped(double value, double lower, double upper, int direction);

    double value() const { return m_value; }
    void setValue(double value);
    void setText(const QString &text);

    QAbstractButton *minus() const { return m_minus; }
    QAbstractButton *plus() const { return m_plus; }

signals:
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step(int direction);

    double m_lower;
    double m_upper;
    double m_value;
    QAbstractButton *m_minus;
    QAbstractButton *m_plus;
    QLabel *m_text;
};

} // namespace corvane
