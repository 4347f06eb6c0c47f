#pragma once

#include <QAbstractButton>

namespace corvane {

// A borderless symbol button, dim at rest, lit with a sunk fill under the pointer.
class GhostButton : public QAbstractButton {
    Q_OBJECT
public:
    GhostButton(const QString &symbol, const QString &label, qreal size, QWidget *parent = nullptr);

    bool hovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    qreal m_size;
    bool m_hovering = false;
};

} // namespace corvane
