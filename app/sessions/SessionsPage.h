#pragma once

#include "link/Endpoint.h"
#include "link/Observation.h"
#include "store/PastSessionList.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class Store;
class PillPicker;

// The page "Conversaciones": the saved conversations grouped by day, with search, a filter and
// project chips on the left, and the chosen conversation's facts and resume actions on the right.
class SessionsPage : public QWidget {
    Q_OBJECT
public:
    explicit SessionsPage(Store &store, QWidget *parent = nullptr);

    PastSessionList &list() { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    void setFilter(SessionFilter filter);
    void setProject(std::optional<QString> project);
    void pick(const QString &id);
    // The conversation the preview shows: the picked one while it is shown, else the first shown.
    std::optional<PastSession> chosen() const;
    // Reads the list from the store's runner again.
    void reload();
    // Starts a new agent on `session`, then reads the list again after a pause.
    void resume(const PastSession &session, bool isolated);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildChips();
    void rebuildList();
    void rebuildPreview();
    QList<PastSession> shown() const;

    Store &m_store;
    PastSessionList m_list;
    SessionQuery m_query;
    std::optional<QString> m_picked;
    std::optional<Endpoint> m_readFrom;
    bool m_projectTaken = false;

    QLineEdit *m_search = nullptr;
    PillPicker *m_filter = nullptr;
    QWidget *m_chips = nullptr;
    QScrollArea *m_listArea = nullptr;
    QVBoxLayout *m_preview = nullptr;
    QWidget *m_previewPane = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
