#pragma once

#include "link/Agent.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>

class QPainter;
class QWidget;

namespace corvane {

// A compact row of coloured dots that sums up a group of agents: a count of new results,
// one dot per agent up to `limit` (those that wait first, then failed ones, fresh results,
// working, idle and stopped ones), "+N" for the rest, and one spoken summary. Shells are
// left out. Painted inside the row that shows it, as a folded project's header does.
class StatusDots {
    Q_DECLARE_TR_FUNCTIONS(StatusDots)
public:
    // How a dot is painted.
    enum class Look { accent, hollow, danger, lucero, faint, fresh };

    // `unseen`: the agents whose last result the user has not seen yet.
    StatusDots(const QList<Agent> &agents, int limit, const QSet<QString> &unseen);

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

    // The spoken summary of the row.
    QString label() const;
    // The row's width; 0 when it shows nothing.
    qreal width() const;
    // Paints the row so that it ends at `right`, centred on `centreY`, in `widget`'s colours and
    // the current accent.
    void paint(QPainter &painter, qreal right, qreal centreY, const QWidget *widget) const;

private:
    QList<Agent> m_shown;
    QList<Look> m_looks; // of the first `limit` shown agents
    int m_fresh;
    int m_limit;
};

} // namespace corvane
