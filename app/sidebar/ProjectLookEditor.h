#pragma once

#include "link/Project.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace corvane {

class Follow;
class ProjectBadge;
class Store;

// How one project looks everywhere: its name, colour and face (first letter, its
// picture, an emoji or one of our symbols), and its own picture, picked or dropped.
// It keeps no copy of the look: every pick is one request through the Store, and
// the new look shows when the runner's next snapshot reports it.
class ProjectLookEditor : public QWidget {
    Q_OBJECT
public:
    ProjectLookEditor(Store &store, QString projectID, bool renaming, QWidget *parent = nullptr);

    void startNaming();
    bool naming() const { return m_naming; }
    // Sends the typed name when it changed, and leaves the field.
    void finishNaming();
    // Leaves the field and sends nothing.
    void cancelNaming();
    // Sends the last character of what the emoji picker gathered.
    void pickEmoji(const QString &gathered);
    // Uploads the first image among dropped or chosen files; false when none is one.
    bool useImages(const QList<QUrl> &urls);

    static constexpr int contentWidth = 296;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::optional<Project> project() const;
    void refresh();
    void fillChoices(const Project &project);
    void pickImage();
    void openEmojiPicker(QWidget *anchor);

    Store &m_store;
    QString m_projectID;
    bool m_naming = false;
    bool m_dropping = false;
    ProjectBadge *m_badge = nullptr;
    QStackedLayout *m_title;
    QPushButton *m_titleButton;
    QLineEdit *m_name;
    QLabel *m_subtitle;
    QHBoxLayout *m_swatches;
    QHBoxLayout *m_faces;
    QGridLayout *m_symbols;
    Follow *m_follow;
};

} // namespace corvane
