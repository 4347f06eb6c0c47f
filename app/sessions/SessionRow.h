#pragma once

#include "link/Project.h"
#include "store/PastSession.h"
#include "ui/HoverButton.h"

#include <QDateTime>

#include <optional>

namespace corvane {

class Store;

// One saved conversation in the page's list: its kind, its title over a line of its project
// (badge and name), origin and message count, the "Abierta" chip while an agent holds it, and
// how long ago it was last active. Filled while hovered or chosen; the chosen one is also framed.
class SessionRow : public HoverButton {
    Q_OBJECT
public:
    // `project` is the conversation's project as the snapshot has it; null when it has not.
    SessionRow(Store &store, const PastSession &session, const Project *project, bool chosen, const QDateTime &now,
               QWidget *parent = nullptr);

    const PastSession &session() const { return m_session; }
    bool chosen() const { return m_chosen; }
    void setChosen(bool chosen);

    // The second line after the badge: the project's name, the origin and the message count,
    // each after a middle dot but the first; it starts with a dot when the project is unknown.
    static QString details(const PastSession &session, const std::optional<QString> &projectName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PastSession m_session;
    bool m_chosen;
};

} // namespace corvane
