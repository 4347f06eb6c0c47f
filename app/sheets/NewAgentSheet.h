#pragma once

#include "link/Endpoint.h"
#include "link/Observation.h"
#include "sheets/NewAgentSheetModel.h"
#include "store/NewAgentRequest.h"
#include "store/PastSession.h"

#include <QDialog>

#include <QCoroTask>

class QLabel;
class QHBoxLayout;
class QWidget;

namespace corvane {

class FittedScroll;
class OptionsSection;
class OrderBox;
class OtherCliSection;
class PillButton;
class PillPicker;
class PlaceRow;
class SheetScaffold;
class StartersSection;
class Store;
class ToneLabel;

// The sheet that starts a new agent or terminal with every choice the runner takes at
// creation. Its state and rules are the model's; this shows them, follows the runner's
// snapshots while it is open, and hands the create request to the Store when launched.
class NewAgentSheet : public QDialog {
    Q_OBJECT
public:
    NewAgentSheet(Store &store, const NewAgentRequest &request, QWidget *parent = nullptr);
    ~NewAgentSheet() override;

    const NewAgentSheetModel &model() const { return m_model; }

    // Hands the create request to the Store and closes; nothing while launching is blocked.
    void launch();

    // The parts, for tests.
    PillPicker *kindPicker() const { return m_kinds; }
    OrderBox *orderBox() const { return m_order; }
    PlaceRow *placeRow() const { return m_place; }
    OtherCliSection *otherCli() const { return m_otherCli; }
    OptionsSection *options() const { return m_options; }
    StartersSection *starters() const { return m_starters; }
    QWidget *signInRow() const { return m_signIn; }
    QWidget *warning() const { return m_warning; }
    ToneLabel *blocker() const { return m_blocker; }
    PillButton *launchButton() const { return m_launch; }
    PillButton *cancelButton() const { return m_cancel; }
    // The scrolling column of sections, whose height the sheet takes.
    FittedScroll *body() const;
    QString title() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *sections();
    QWidget *buttons();
    QWidget *signInPrompt();
    QWidget *permissionWarning();
    void refresh();
    void edited();
    void chooseKind(Agent::Kind kind);
    void takeFocus();
    // The runner's saved conversations, for the starters and for resuming; read again for
    // each runner the Store connects to. A failed read leaves the list as it was.
    QCoro::Task<> loadSessions();

    Store &m_store;
    NewAgentSheetModel m_model;
    SheetScaffold *m_frame = nullptr;
    QWidget *m_kindHolder = nullptr;
    PillPicker *m_kinds = nullptr;
    std::vector<ChoiceOption> m_kindOptions;
    OrderBox *m_order = nullptr;
    PlaceRow *m_place = nullptr;
    OtherCliSection *m_otherCli = nullptr;
    QWidget *m_signIn = nullptr;
    ToneLabel *m_signInText = nullptr;
    PillButton *m_signInButton = nullptr;
    StartersSection *m_starters = nullptr;
    OptionsSection *m_options = nullptr;
    QWidget *m_warning = nullptr;
    ToneLabel *m_warningText = nullptr;
    ToneLabel *m_blocker = nullptr;
    PillButton *m_cancel = nullptr;
    PillButton *m_launch = nullptr;
    bool m_refreshing = false;
    // Whether the order was empty and the options open when last shown: sections come or go
    // when either changes, and the sheet then glides to its new height.
    std::optional<std::pair<bool, bool>> m_sectionsShown;
    std::optional<Endpoint> m_sessionsFrom;
    quint64 m_sessionsAsked = 0;
    UpdateTracker m_tracker;
};

} // namespace corvane
