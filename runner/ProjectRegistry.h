#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

namespace corvane::runner {

class Home;

// The project folders with their look, their working folders and the git state of
// each, which is read again every few seconds and after every git action.
class ProjectRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxImageBytes = 2 * 1024 * 1024;

    ProjectRegistry(const Home &home, int refreshMs, QObject *parent = nullptr);

    void load(const QJsonArray &saved);
    QJsonArray saved() const;
    QJsonArray snapshot() const;

    bool contains(const QString &id) const { return indexOf(id) >= 0; }
    QString path(const QString &id) const;
    bool isGit(const QString &id) const;
    // `folder` of project `id` as a path, checked to be a folder inside the project.
    QString resolveFolder(const QString &id, const QString &folder) const;

    // Each of these throws an ApiError for an unknown id or bad input.
    //
    // Adds the folders, as one change; each one's project id, a new one or the one it has.
    QStringList add(const QStringList &paths);
    void patch(const QString &id, const QJsonObject &body);
    QByteArray logo(const QString &id) const;
    // These give the picture the project no longer uses, to be removed once the change is saved.
    QString remove(const QString &id);
    // The new picture is on the disk before the project takes it.
    QString setImage(const QString &id, const QByteArray &png);
    QString removeImage(const QString &id);
    // Removes the pictures in the home that no project uses, as one written for a change that
    // was then taken back.
    void removeUnusedImages() const;
    // Runs "pull", "fetch" or "push" in the project or one of its folders.
    void runGit(const QString &id, const QString &action, const std::optional<QString> &folder);

    // Git repositories under `root`, two levels deep, that are not projects yet.
    QJsonArray importCandidates(const QString &root) const;

    // Reads the git state of every project again.
    void refresh();

signals:
    void changed(bool persist);

private:
    struct Project {
        QJsonObject record; // what is saved: id, name, path, color, icon, image, browser
        QJsonObject repo;
        QJsonArray folders;
        QString logo;
    };

    int indexOf(const QString &id) const;
    Project &at(const QString &id);
    const Project &at(const QString &id) const;
    QJsonObject wire(const Project &project) const;
    void scan(Project &project);
    void refresh(const QString &id);
    QString imagePath(const Project &project) const;

    const Home &m_home;
    QList<Project> m_projects;
    QTimer m_timer;
};

} // namespace corvane::runner
