#pragma once

#include "link/Observation.h"
#include "link/Snapshot.h"
#include "mascot/ZozevMood.h"
#include "store/Phase.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

class Store;

// What the board shows when it has no card to show: connecting, a failed or
// lost connection, a runner without the agent tool, projects without a visible
// agent, or the very first run. Always the mascot above a short text and at
// most one or two actions, chosen from the Store alone.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    enum class Shows { connecting, reconnecting, failed, missingTool, launch, firstRun };
    using Mood = ZozevMood;

    explicit EmptyState(Store &store, QWidget *parent = nullptr);

    static Shows choose(const Phase &phase, const Snapshot &snapshot);
    // What is said while the connection is lost, here and on the board's banner: that it is
    // tried again, and what the runner answers when it refuses the channel.
    static QString lostText(const Phase &phase);
    // The mascot's mood in each state.
    static Mood mood(const Phase &phase, const Snapshot &snapshot);
    // The first run: ready, the agent tool present and no project yet.
    static bool firstRun(const Phase &phase, const Snapshot &snapshot);
    static qreal mascotSize(const Phase &phase, const Snapshot &snapshot)
    {
        return firstRun(phase, snapshot) ? 120 : 168;
    }

    // The vendor's one-line installer of the agent tool, shown for copying.
    static const char *const installCommand;

    Shows shows() const { return m_shows; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Shows the mascot where the board has room for it above the texts and buttons.
    void fitMascot();

    Store &m_store;
    Shows m_shows = Shows::connecting;
    QString m_key;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_mascot;
    UpdateTracker m_tracker;
};

} // namespace corvane
