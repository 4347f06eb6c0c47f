#pragma once

#include "link/Observation.h"
#include "mascot/RunChoices.h"
#include "mascot/SoftPanel.h"

#include <QPointer>

class QVBoxLayout;

namespace corvane {

class SelectMenu;
class Store;

// The run settings of a Claude Code or Codex agent: four menu rows (account,
// model, effort, permissions) showing what the runner last reported. Each
// choice is one runner request through the Store; nothing changes locally, the
// next snapshot shows the new value.
class AgentWork : public SoftPanel {
    Q_OBJECT
public:
    AgentWork(Store &store, QString agentID, QWidget *parent = nullptr);

    // The menus, in order: account, model, effort, permissions (for tests).
    QList<SelectMenu *> menus() const;

private:
    struct Rows {
        RunRow account, model, effort, mode;
        std::optional<QString> pendingNote;

        const RunRow &row(int index) const
        {
            return index == 0 ? account : index == 1 ? model : index == 2 ? effort : mode;
        }
        bool operator==(const Rows &) const = default;
    };

    void refresh();
    void build(const Rows &rows);
    void choose(int row, const QString &value);

    Store &m_store;
    QString m_agentID;
    std::optional<Rows> m_shown;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    UpdateTracker m_tracker;
};

} // namespace corvane
