#pragma once

#include "link/Observation.h"
#include "link/Project.h"
#include "updates/ImportCandidate.h"

#include <QDialog>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace corvane {

class FormTextField;
class Store;

// The first-run guide, in two steps: which agent tools are ready on the runner's machine
// and which folders with past conversations to import as projects; then a first order for
// a first agent. Also the way to import projects later.
class WelcomeSheet : public QDialog {
    Q_OBJECT
public:
    // `launch` starts a first agent with an order in a project (the new-agent launch).
    using Launch = std::function<void(const QString &order, const Project &project)>;

    WelcomeSheet(Store &store, Launch launch, QWidget *parent = nullptr);

    // The runner's offer arrived: the suggested folders start ticked. Empty shows the
    // "nothing found" text.
    void showCandidates(QList<ImportCandidate> candidates);
    const QSet<QString> &chosen() const { return m_chosen; }
    bool finishing() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> load();
    QWidget *startStep();
    QWidget *finishStep();
    void refresh();
    void fillReadiness();
    void fillCandidates();
    void add();
    QCoro::Task<> send(QStringList paths);
    void updateStartButtons();
    void updateFinish();

    Store &m_store;
    Launch m_launch;
    std::optional<QList<ImportCandidate>> m_candidates;
    QSet<QString> m_chosen;
    bool m_adding = false;
    bool m_importFailed = false;
    QStringList m_imported;
    QString m_pickedID;

    QStackedWidget *m_steps;
    QLabel *m_title;
    QVBoxLayout *m_readiness;
    QWidget *m_recheck;
    QVBoxLayout *m_candidateList;
    QPushButton *m_all;
    QPushButton *m_cancel;
    QPushButton *m_add;
    QLabel *m_offline;
    QVBoxLayout *m_project;
    FormTextField *m_order;
    QWidget *m_signIn;
    QPushButton *m_later;
    QPushButton *m_go;
    TrackingHandle m_tracking;
};

} // namespace corvane
