#include "ui/LiveText.h"

#include "ui/ZozevClock.h"

#include <QLabel>

namespace corvane {

LiveText::LiveText(QWidget *view, std::function<QString()> text, std::function<void(const QString &)> show)
    : QObject(view)
{
    (new Ticking(view))->setPace(ZozevPace::second);
    m_tracker.setUpdate([this, text = std::move(text), show = std::move(show)] {
        (void)ZozevClock::shared().seconds();
        // Shown again only when it changed: a label given a new text lays its column out again.
        if (QString now = text(); now != m_shown) {
            m_shown = std::move(now);
            show(m_shown);
        }
    });
    m_tracker.track();
}

LiveText::LiveText(QLabel *label, std::function<QString()> text)
    : LiveText(label, std::move(text), [label](const QString &now) { label->setText(now); })
{
}

} // namespace corvane
