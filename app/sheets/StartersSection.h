#pragma once

#include "sheets/NewAgentSections.h"
#include "sheets/Starters.h"

#include <QWidget>

class QVBoxLayout;

namespace corvane {

class LineLimitLabel;

// Ready-made ways to begin under the first order, or the conversation being resumed with a
// way back to a fresh start. It shows itself only while it has something to offer.
class StartersSection : public QWidget {
    Q_OBJECT
public:
    explicit StartersSection(SheetFields fields, QWidget *parent = nullptr);

    // The runner's saved conversations, newest first.
    void setSessions(QList<PastSession> sessions);
    void refresh();

    // The labels of the rows shown now; none while the banner shows.
    QStringList rowLabels() const;
    QWidget *banner() const { return m_banner; }
    // Chooses the row with this label, as a click does.
    void choose(const QString &label);

private:
    class Row;

    void chosen(const Starter &starter);

    SheetFields m_fields;
    QList<PastSession> m_sessions;
    std::optional<PastSession> m_resuming;
    QList<Starter> m_shown;
    QWidget *m_banner;
    LineLimitLabel *m_bannerText;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};

} // namespace corvane
