#pragma once

#include "link/Account.h"
#include "link/Observation.h"
#include "ui/PillButton.h"
#include "ui/RecheckButton.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace corvane {

class Store;

// The first run's checklist under "Armemos tu tablero": sign in, bring a
// project (choose a folder, or import those earlier conversations used, with
// their count on the button), then create the first agent.
class FirstSteps : public QWidget {
    Q_OBJECT
public:
    enum class Stage { done, current, later };

    struct ProjectButton {
        enum class Action { chooseFolder, import };
        Action action;
        QString text;
        PillButton::Kind kind;
        QString tooltip;
        QString symbol; // beside the title; empty: none
        bool operator==(const ProjectButton &) const = default;
    };

    explicit FirstSteps(Store &store, QWidget *parent = nullptr);

    // At least one account of the snapshot is signed in.
    static bool signedIn(const QList<Account> &accounts);
    // The buttons of the project step: the counted import first when the
    // local runner found folders, else choosing a folder first.
    static QList<ProjectButton> projectButtons(bool isLocal, std::optional<int> known);
    // The number of import candidates in a reply of "api/import"; none when
    // the reply is not a list of complete candidates.
    static std::optional<int> candidates(const QByteArray &reply);

    std::optional<int> known() const { return m_known; }

private:
    void rebuild();
    QCoro::Task<> count(quint64 generation);
    QWidget *step(Stage stage, int number, const QString &title, QWidget *body);
    QWidget *accountChips(const QList<Account> &accounts);
    QWidget *projectStep();

    Store &m_store;
    std::optional<int> m_known;
    std::optional<bool> m_hadEndpoint;
    quint64 m_generation = 0;
    QStringList m_key;
    QPointer<QWidget> m_content;
    UpdateTracker m_tracker;
};

} // namespace corvane
