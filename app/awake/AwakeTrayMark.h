#pragma once

#include "link/Observation.h"

#include <QObject>

class QSystemTrayIcon;

namespace corvane {

class Awake;

// The tray icon as keep-awake shows it: the brand mark with the "awake" dot
// while the computer is held or in its grace, and a tooltip that says so; its
// pixels in the ink of the desktop's colour scheme, followed live.
class AwakeTrayMark : public QObject {
    Q_OBJECT
public:
    AwakeTrayMark(QSystemTrayIcon *tray, Awake &awake);

    // Held awake now: holding or in grace.
    static bool on(const Awake &awake);

private:
    void show();

    QSystemTrayIcon *m_tray;
    Awake &m_awake;
    UpdateTracker m_tracker;
};

} // namespace corvane
