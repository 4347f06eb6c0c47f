#pragma once

#include "link/Project.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

namespace corvane {

class Follow;
class Store;

// The git chip's detail: the branch's full state, push, pull and fetch through the
// runner, and links to the repository's pages. It shows the state of the latest
// snapshot; an action changes nothing here but the progress mark, and its result
// arrives with a later snapshot. A refused action leaves the state as it was and
// the Store shows the runner's error.
class RepoDetail : public QWidget {
    Q_OBJECT
public:
    RepoDetail(Store &store, QString projectID, std::optional<QString> folder, QWidget *parent = nullptr);

    // The action in flight, if any: "push", "pull" or "fetch".
    const std::optional<QString> &running() const { return m_running; }
    // Starts one action; a push asks first.
    void start(const QString &action);

    // Wider where this font needs it for the buttons' whole titles.
    static constexpr int width = 290;

private:
    QCoro::Task<> push(Project project, RepoStatus repo);
    QCoro::Task<> run(QString action);
    // The project and git state as the latest snapshot has them; none once gone.
    std::optional<std::pair<Project, RepoStatus>> current() const;
    void rebuild();

    Store &m_store;
    QString m_projectID;
    std::optional<QString> m_folder;
    std::optional<QString> m_running;
    QVBoxLayout *m_column;
    Follow *m_follow;
};

} // namespace corvane
