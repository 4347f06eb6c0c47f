#pragma once

#include "link/Observation.h"

#include <QWidget>

class QLabel;

namespace corvane {

class Awake;
class PillToggle;
class SelectMenu;
class SettingsRow;

// The energy pane of the settings window: every keep-awake setting, with a
// live line that says what keep-awake is doing now. It only reads and writes
// Awake; saving and acting on a setting is Awake's work.
class EnergySettings : public QWidget {
    Q_OBJECT
public:
    explicit EnergySettings(Awake &awake, QWidget *parent = nullptr);

    SelectMenu *graceMenu() const { return m_grace; }
    SelectMenu *floorMenu() const { return m_floor; }
    SelectMenu *modeMenu() const { return m_mode; }
    SelectMenu *afterwardsMenu() const { return m_afterwards; }

private:
    PillToggle *toggle(const QString &title, bool (Awake::*read)() const, void (Awake::*write)(bool));
    void showState();

    Awake &m_awake;
    QLabel *m_symbol;
    QLabel *m_now;
    QLabel *m_modeLine;
    QLabel *m_batteryLine;
    QLabel *m_afterwardsLine;
    SelectMenu *m_mode;
    SelectMenu *m_grace;
    SelectMenu *m_floor;
    SelectMenu *m_afterwards;
    QList<std::pair<PillToggle *, bool (Awake::*)() const>> m_toggles;
    UpdateTracker m_tracker;
};

} // namespace corvane
