#pragma once

#include "link/Observation.h"
#include "link/Status.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace corvane {

class NodeModel;
class Store;
class ZozevView;

// The agent's mascot peeking over the top edge of its card while the agent is busy or waits
// for the user, cheering for a moment when a turn ends. It lives beside the card on the board,
// just under it, so the card hides its feet; it takes no clicks.
class PeekingMascot : public QWidget {
    Q_OBJECT

public:
    // A finished turn is cheered this long.
    static constexpr int kCheerMs = 1100;

    PeekingMascot(const NodeModel &model, const Store &store, QWidget *card);
    ~PeekingMascot() override;

    // After every change of the card's model: shown, mood, pause and opacity.
    void refresh();
    // Follows the card's place and zoom: 76 × 72 points, 150 from the card's right edge and 52 above it.
    void follow(const QRect &cardGeometry, double zoom);
    // Dimmed with the card while another card has the focus.
    void setDimmed(bool dimmed);

    bool shownNow() const { return m_shown; }
    bool cheering() const { return m_cheer.isActive(); }
    qreal opacity() const;

private:
    void followPage();

    const NodeModel &m_model;
    const Store &m_store;
    QPointer<QWidget> m_card;
    ZozevView *m_mascot;
    QGraphicsOpacityEffect *m_fade;
    TrackingHandle m_page;
    QTimer m_cheer;
    std::optional<Status> m_lastStatus;
    bool m_shown = false;
    bool m_dimmed = false;
};

} // namespace corvane
