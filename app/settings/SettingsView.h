#pragma once

#include "settings/SettingsPanes.h"
#include "settings/SettingsSection.h"

#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class Store;

// Panes that subsystems beside the settings window build for it (keep-awake's
// energy pane): the shell hands their factories in.
using OutsidePanes = std::map<SettingsSection, std::function<QWidget *(QWidget *parent)>>;

// The settings window's content: a rail of the sections in titled groups on
// the left, the chosen section's title and scrolling pane on the right. The
// chosen section is the stored "settingsSection", so the window follows
// whoever writes it and opens again where the user left it.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // `updatesGroup`, when given, stands in the general pane for its version line; `layoutCards`
    // are the board pane's layout choice.
    SettingsView(Store &store, OutsidePanes outside, QWidget *parent = nullptr, OutsideGroup updatesGroup = {},
                 LayoutCards layoutCards = {});

    SettingsSection section() const { return m_section; }
    QWidget *pane() const { return m_pane; }
    QAbstractButton *railItem(SettingsSection section) const;
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QWidget *buildRail();
    void showSection(SettingsSection section);

    Store &m_store;
    OutsidePanes m_outside;
    OutsideParts m_parts;
    SettingsSection m_section = SettingsSection::general;
    std::map<SettingsSection, QAbstractButton *> m_items;
    QLabel *m_title;
    QVBoxLayout *m_column;
    QWidget *m_preview = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_pane = nullptr;
};

} // namespace corvane
