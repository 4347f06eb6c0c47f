#pragma once

#include "link/Observation.h"

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace corvane {

// Keeps a text current with the time while its view is shown: a relative time ("hace 5 min",
// "Se renueva en 2 h") is written again at each second of the shared clock, so it moves while
// the user reads it instead of waiting for the next snapshot. Owned by the view.
class LiveText : public QObject {
    Q_OBJECT
public:
    // Calls `show` with `text()` now and whenever that text changes.
    LiveText(QWidget *view, std::function<QString()> text, std::function<void(const QString &)> show);
    // A label's own text.
    LiveText(QLabel *label, std::function<QString()> text);

private:
    UpdateTracker m_tracker;
    QString m_shown;
};

} // namespace corvane
