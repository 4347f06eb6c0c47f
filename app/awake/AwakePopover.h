#pragma once

#include "awake/AwakeMode.h"
#include "link/Observation.h"
#include "ui/Popover.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QToolButton>

class QLabel;
class QPushButton;

namespace corvane {

class Awake;
class PillToggle;

// The keep-awake popover: the on/off switch, the state, a grid of modes, the
// display-sleep switch and the way to the energy settings. It follows Awake
// while open, whoever changes it.
class AwakePopover : public Popover {
    Q_OBJECT
public:
    explicit AwakePopover(Awake &awake, QWidget *parent = nullptr);

    QPushButton *modeButton(AwakeMode mode) const { return m_modes.value(mode); }
    PillToggle *onSwitch() const { return m_on; }

private:
    QWidget *modeRow(std::initializer_list<AwakeMode> modes);
    void showState();

    Awake &m_awake;
    QLabel *m_symbol;
    QLabel *m_summary;
    PillToggle *m_on;
    PillToggle *m_displaySleep;
    QHash<AwakeMode, QPushButton *> m_modes;
    UpdateTracker m_tracker;
};

// The toolbar's keep-awake chip: the state's symbol and the short label (the
// symbol alone when compact), the summary as tooltip; a click opens the popover
// below it.
class AwakeBarButton : public QToolButton {
    Q_OBJECT
public:
    explicit AwakeBarButton(Awake &awake, QWidget *parent = nullptr);

    void setCompact(bool compact);
    AwakePopover *popover() const { return m_popover; }

    void showPopover();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showState();

    Awake &m_awake;
    bool m_compact = false;
    QString m_icon; // the symbol and tint it shows
    QPointer<AwakePopover> m_popover;
    UpdateTracker m_tracker;
};

} // namespace corvane
