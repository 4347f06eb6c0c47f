#pragma once

#include "link/Project.h"

#include <QAbstractButton>

#include <optional>

namespace corvane {

class Store;

// One choice in the row of project chips over the conversations: a capsule with the project's
// badge and name, or just a title for all projects. The chosen chip is filled with the text
// colour and its label turns to the window's; the others are raised and framed.
class ProjectChip : public QAbstractButton {
    Q_OBJECT
public:
    ProjectChip(Store &store, const QString &title, const std::optional<Project> &project, bool chosen,
                QWidget *parent = nullptr);

    bool hasBadge() const { return m_hasBadge; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hasBadge;
    bool m_chosen;
};

} // namespace corvane
