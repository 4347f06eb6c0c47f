#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace corvane {

class CutLabel;

// One labelled value of the conversation's preview, in a framed tile that takes the width
// it is given: the label small and dim over the value on one line, cut at its end.
class Fact : public QWidget {
    Q_OBJECT
public:
    Fact(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    // Keeps the value current with the time while shown (a relative time).
    void follow(std::function<QString()> value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    CutLabel *m_value;
};

} // namespace corvane
