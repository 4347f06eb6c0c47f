#pragma once

#include "link/Endpoint.h"
#include "link/Observation.h"
#include "store/PastSessionList.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class Store;
class PillPicker;
class ProjectChip;
class SessionRow;

// The page "Conversaciones": the saved conversations grouped by day, with search, a filter and
// project chips on the left, and the chosen conversation's facts and resume actions on the right.
class SessionsPage : public QWidget {
    Q_OBJECT
public:
    explicit SessionsPage(Store &store, QWidget *parent = nullptr);

    PastSessionList &list() { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    const SessionQuery &query() const { return m_query; }
    void setFilter(SessionFilter filter);
    void setProject(std::optional<QString> project);
    void pick(const QString &id);
    // The conversation the preview shows: the picked one while it is shown, else the first shown.
    std::optional<PastSession> chosen() const;
    // Reads the list from the store's runner again.
    void reload();
    // Starts a new agent on `session`, then reads the list again after a pause.
    void resume(const PastSession &session, bool isolated);

    QList<SessionRow *> rows() const;
    QList<ProjectChip *> chips() const;
    // The right column with the chosen conversation's facts and actions.
    QWidget *preview() const { return m_previewPane; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLayout *buildTools();
    void rebuildChips();
    void rebuildList();
    // The list of another search, filter or project: from its top, its first rows built.
    void restartList();
    void rebuildPreview();
    QList<PastSession> shown() const;
    // Marks the chosen row among the rows shown.
    void markChosen();

    // What the rows were built from.
    struct Built {
        std::optional<QList<PastSession>> sessions;
        std::optional<QString> problem;
        QList<Project> projects;
        bool operator==(const Built &) const = default;
    };

    Store &m_store;
    PastSessionList m_list;
    SessionQuery m_query;
    std::optional<QString> m_picked;
    std::optional<Endpoint> m_readFrom;
    std::optional<Built> m_built; // none until first built
    int m_rowLimit; // rows built at most; more as the list is scrolled to its end
    bool m_moreRows = false; // shown conversations wait beyond the limit

    QLineEdit *m_search = nullptr;
    PillPicker *m_filter = nullptr;
    QWidget *m_chipArea = nullptr; // the project chips, on as many lines as they need
    QScrollArea *m_listArea = nullptr;
    QWidget *m_previewPane = nullptr;
    QVBoxLayout *m_preview = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
