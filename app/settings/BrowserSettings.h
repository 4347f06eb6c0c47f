#pragma once

#include "link/BrowserConfig.h"
#include "link/Endpoint.h"
#include "link/Observation.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace corvane {

class PillToggle;
class SelectMenu;
class Store;
class ToneLabel;

// The agent browser pane: whether agents get a browser, whether it shows a
// window, and the search engine. The settings live in the runner; each change
// sends the whole configuration. Changes go one request at a time, each with
// the latest values, so two quick changes never undo each other.
class BrowserSettings : public QWidget {
    Q_OBJECT
public:
    explicit BrowserSettings(Store &store, QWidget *parent = nullptr);
    ~BrowserSettings() override;

    // The request body of a configuration: the template only when there is one.
    static Body body(const BrowserConfig &config);

    PillToggle *enabledToggle() const { return m_enabled; }
    PillToggle *visibleToggle() const { return m_visible; }
    SelectMenu *searchMenu() const { return m_search; }
    QLineEdit *templateField() const { return m_template; }
    ToneLabel *templateWarning() const { return m_templateWarning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the pane shows and changes build on: the values sent last while
    // the runner has not confirmed them yet, else the snapshot's.
    BrowserConfig current() const;
    void change(const std::function<void(BrowserConfig &)> &edit);
    void saveTemplate();
    QCoro::Task<> sendQueued();
    void snapshotArrived();
    void showConfig();

    Store &m_store;
    std::optional<BrowserConfig> m_wanted;
    bool m_queued = false;
    bool m_sending = false;
    PillToggle *m_enabled;
    PillToggle *m_visible;
    QWidget *m_unavailable;
    SelectMenu *m_search;
    QWidget *m_templateBlock;
    QLineEdit *m_template;
    ToneLabel *m_templateWarning;
    UpdateTracker m_tracker;
};

} // namespace corvane
