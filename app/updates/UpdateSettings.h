#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corvane {

class PillToggle;
class Store;
class UpdateEngine;

// "Última búsqueda: hace 5 minutos", or that no check ran yet.
QString lastCheckText(const std::optional<QDateTime> &lastChecked, const QDateTime &now);

// What "Buscar ahora" and the menus' check items do: the main window comes forward with its
// sidebar open, so that the update notice can be seen, and the engine checks.
void checkForUpdates(Store &store, UpdateEngine &engine);

// The updates group of the general settings: whether updates install by themselves, the
// running version with the time of the last check, and a check now. Follows the engine.
class UpdateSettings : public QWidget {
    Q_OBJECT
public:
    // `check` is what "Buscar ahora" runs.
    UpdateSettings(UpdateEngine &engine, std::function<void()> check, QWidget *parent = nullptr);

    PillToggle *automaticSwitch() const { return m_automatic; }

private:
    void build();

    UpdateEngine &m_engine;
    std::function<void()> m_check;
    QVBoxLayout *m_column;
    PillToggle *m_automatic = nullptr;
    QWidget *m_group = nullptr;
    std::optional<QDateTime> m_shownCheck;
};

} // namespace corvane
