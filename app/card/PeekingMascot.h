#pragma once

#include "card/PeekMotion.h"
#include "link/Observation.h"
#include "link/Status.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;

namespace corvane {

class NodeModel;
class Store;
class ZozevView;

// The agent's mascot peeking over the top edge of its card while the agent is busy or waits
// for the user, cheering for a moment when a turn ends. It lives beside the card on the board,
// under it, so the card hides its feet, and over a card above that would hide the rest of it;
// it takes no clicks. It rises from behind the card
// when it comes and sinks back when it goes, and its opacity follows the card's selection and
// the far board smoothly.
class PeekingMascot : public QWidget {
    Q_OBJECT

public:
    // A finished turn is cheered this long.
    static constexpr int kCheerMs = 1100;

    PeekingMascot(const NodeModel &model, const Store &store, QWidget *card);
    ~PeekingMascot() override;

    // After every change of the card's model: shown, mood, pause and opacity.
    void refresh();
    // Follows the card's place and zoom: 76 × 72 points, 150 from the card's right edge and 52 above
    // it, of which the widget covers the part above the card.
    void follow(const QRect &cardGeometry, double zoom);
    // Dimmed with the card while another card has the focus.
    void setDimmed(bool dimmed);

    // The mascot is wanted over its card (it may still be rising).
    bool shownNow() const { return m_shown; }
    bool cheering() const { return m_cheer.isActive(); }
    // The opacity it is drawn with: its presence times its level.
    qreal opacity() const;
    // How far below its place it stands now, in points: while it rises or sinks.
    double below() const { return m_pose.below; }

signals:
    // It is about to be seen: the card stacks it then, not while it is hidden.
    void showing();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Phase { away, entering, here, leaving };

    void followPage();
    void enter();
    void leave();
    void setLevel(qreal level);
    void apply();
    void placeMascot();

    const NodeModel &m_model;
    const Store &m_store;
    QPointer<QWidget> m_card;
    ZozevView *m_mascot;
    // Only while it is drawn translucent.
    QPointer<QGraphicsOpacityEffect> m_fade;
    qreal m_opacity = 0;
    TrackingHandle m_page;
    QTimer m_cheer;
    std::optional<Status> m_lastStatus;
    bool m_shown = false;
    bool m_dimmed = false;
    double m_zoom = 1;
    // The height of the mascot's whole place in pixels, the card's edge cutting its widget short.
    int m_placeHeight = 0;

    // Coming and going: the animation's value is the milliseconds into the entry or exit, which
    // started from `m_from`.
    Phase m_phase = Phase::away;
    QVariantAnimation m_presence;
    PeekMotion::Pose m_from;
    PeekMotion::Pose m_pose = PeekMotion::kAway;
    // The opacity the card's state asks for (selected, dimmed, far), reached smoothly.
    QVariantAnimation m_levelFade;
    qreal m_level = 1;
    qreal m_levelTarget = 1;
};

} // namespace corvane
