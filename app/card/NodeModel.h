#pragma once

#include "card/CardGrab.h"
#include "link/Account.h"
#include "link/Agent.h"
#include "link/Observation.h"
#include "link/Project.h"
#include "store/CardFace.h"

#include <QRectF>

#include <optional>

namespace corvane {

// What one card shows, observed by the parts of the card that draw it (header, summary,
// avatar, peeking mascot). The card writes it on every snapshot; a write of an equal value
// tells nobody, so a snapshot that changes nothing for the agent redraws nothing.
class NodeModel {
public:
    explicit NodeModel(Agent agent) : m_agent(std::move(agent)) {}

    const Agent &agent() const { return m_agent.get(); }
    const std::optional<Account> &account() const { return m_account.get(); }
    const std::optional<Project> &project() const { return m_project.get(); }
    bool selected() const { return m_selected.get(); }
    // A shell card at most 112 points high.
    bool resting() const { return m_resting.get(); }
    CardFace face() const { return m_face.get(); }
    // Whole points at the header's right end taken by the card's own controls.
    double reserved() const { return m_reserved.get(); }
    // Where the header drew the agent's name, its title row and its parent link (card points).
    const QRectF &nameFrame() const { return m_nameFrame.get(); }
    const QRectF &titleFrame() const { return m_titleFrame.get(); }
    const QRectF &parentFrame() const { return m_parentFrame.get(); }
    const std::optional<QString> &parentName() const { return m_parentName.get(); }
    bool renaming() const { return m_renaming.get(); }
    bool far() const { return m_far.get(); }
    bool tiny() const { return m_tiny.get(); }
    bool fresh() const { return m_fresh.get(); }
    // The card is less than 560 points wide.
    bool narrow() const { return m_narrow.get(); }

    void setAgent(Agent agent) { m_agent.set(std::move(agent)); }
    void setAccount(std::optional<Account> account) { m_account.set(std::move(account)); }
    void setProject(std::optional<Project> project) { m_project.set(std::move(project)); }
    void setSelected(bool selected) { m_selected.set(selected); }
    void setResting(bool resting) { m_resting.set(resting); }
    void setFace(CardFace face) { m_face.set(face); }
    void setReserved(double reserved) { m_reserved.set(reserved); }
    void setNameFrame(const QRectF &frame) { m_nameFrame.set(frame); }
    void setTitleFrame(const QRectF &frame) { m_titleFrame.set(frame); }
    void setParentFrame(const QRectF &frame) { m_parentFrame.set(frame); }
    void setParentName(std::optional<QString> name) { m_parentName.set(std::move(name)); }
    void setRenaming(bool renaming) { m_renaming.set(renaming); }
    void setFar(bool far) { m_far.set(far); }
    void setTiny(bool tiny) { m_tiny.set(tiny); }
    // Whether the mark changed: its writer learns that without reading, and so following, it.
    bool setFresh(bool fresh) { return m_fresh.set(fresh); }
    void setNarrow(bool narrow) { m_narrow.set(narrow); }

    // The frame the card holds against snapshots while the pointer drags or resizes it and
    // while it settles. Nothing draws it, so it tells no readers.
    CardGrab &grab() { return m_grab; }
    const CardGrab &grab() const { return m_grab; }

    // The git branch the header shows: the isolated copy's, else the agent's folder's within
    // its project, else the project's; none when the one that applies is unknown.
    std::optional<QString> branch() const;

private:
    Observed<Agent> m_agent;
    Observed<std::optional<Account>> m_account;
    Observed<std::optional<Project>> m_project;
    Observed<bool> m_selected{false};
    Observed<bool> m_resting{false};
    Observed<CardFace> m_face{CardFace::terminal};
    Observed<double> m_reserved{0};
    Observed<QRectF> m_nameFrame;
    Observed<QRectF> m_titleFrame;
    Observed<std::optional<QString>> m_parentName;
    Observed<QRectF> m_parentFrame;
    Observed<bool> m_renaming{false};
    Observed<bool> m_far{false};
    Observed<bool> m_tiny{false};
    Observed<bool> m_fresh{false};
    Observed<bool> m_narrow{false};
    CardGrab m_grab;
};

} // namespace corvane
