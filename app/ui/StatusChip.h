#pragma once

#include <QWidget>

namespace corvane {

// A small tinted capsule stating the condition of something in a row: a
// 6 pt dot (not for `plain`) and a short text, both in the tone colour, on the
// same colour at 13 %.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    enum class Tone { ok, gold, amber, plain };

    StatusChip(const QString &text, Tone tone, QWidget *parent = nullptr);

    QColor toneColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Tone m_tone;
};

} // namespace corvane
