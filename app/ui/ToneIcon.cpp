/*
 * Draws a button's icon in a tone resolved against that button, through an event filter object
 * that the button itself owns.
 */
#include "ui/ToneIcon.h"

#include "ui/Icons.h"

#include <QAbstractButton>
#include <QEvent>

namespace corvane {

namespace {

class IconTone : public QObject {
public:
    IconTone(QAbstractButton *button, QString symbol, AdaptiveColor tone)
        : QObject(button), m_button(button), m_symbol(std::move(symbol)), m_tone(std::move(tone))
    {
        button->installEventFilter(this);
        paint();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::PaletteChange)
            paint();
        // False passes the palette change on, so the button still handles it itself.
        return false;
    }

private:
    void paint() { m_button->setIcon(Icons::icon(m_symbol, m_tone.resolve(m_button))); }

    QAbstractButton *m_button;
    QString m_symbol;
    AdaptiveColor m_tone;
};

} // namespace

void toneIcon(QAbstractButton *button, const QString &symbol, const AdaptiveColor &tone)
{
    // No pointer is kept: the button is the filter's parent and deletes it.
    new IconTone(button, symbol, tone);
}

} // namespace corvane
