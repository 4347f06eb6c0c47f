#pragma once

#include "ui/Theme.h"

#include <QWidget>

class QLabel;

namespace corvane {

class ToneLabel;

// A note: a symbol, as tall as the text's letters, before a text that wraps, both in one
// adaptive tone that follows the light and dark look.
class ToneNote : public QWidget {
    Q_OBJECT
public:
    ToneNote(const QString &symbol, const QString &text, qreal pointSize, const AdaptiveColor &tone,
             QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    QString m_symbol;
    qreal m_size;
    AdaptiveColor m_tone;
    QLabel *m_mark;
    ToneLabel *m_text;
};

} // namespace corvane
