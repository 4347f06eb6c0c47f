#pragma once

#include "link/Agent.h"
#include "link/Observation.h"

#include <QList>
#include <QSet>
#include <QWidget>

namespace corvane {

class Store;

// A compact row of coloured dots that sums up a group of agents: a count of
// new results, one dot per agent up to `limit` (those that wait first, then
// failed ones, fresh results, working, idle and stopped ones), "+N" for the
// rest, and one spoken summary. Shells are left out.
class StatusDots : public QWidget {
    Q_OBJECT
public:
    // How a dot is painted.
    enum class Look { accent, hollow, danger, lucero, faint, fresh };

    StatusDots(Store &store, QList<Agent> agents, int limit, QWidget *parent = nullptr);

    void setAgents(QList<Agent> agents);

    static int rank(const Agent &agent, const QSet<QString> &unseen);
    static Look look(const Agent &agent, const QSet<QString> &unseen);
    // The agents that get a dot, in the order they are drawn.
    static QList<Agent> shown(const QList<Agent> &agents, const QSet<QString> &unseen);
    static int freshCount(const QList<Agent> &shown, const QSet<QString> &unseen);
    static QString label(const QList<Agent> &shown, int fresh);
    // "1 nuevo", "N nuevos"; empty without fresh results.
    static QString freshText(int fresh);
    // "+N" past the limit; empty when every agent has its dot.
    static QString overflowText(qsizetype shown, int limit);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    Store &m_store;
    QList<Agent> m_agents;
    int m_limit;
    UpdateTracker m_tracker;
};

} // namespace corvane
