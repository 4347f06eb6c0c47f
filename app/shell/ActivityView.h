#pragma once

#include "link/Endpoint.h"
#include "link/Observation.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>
#include <QWidget>

#include <chrono>
#include <optional>

class QWebEngineProfile;

namespace corvane {

class Store;

// The runner's own activity web page, opened through its "login" path in a
// web view that keeps cookies and storage in memory only. Around it: a
// connecting state while there is no runner address, the connection's problem
// when it failed, and a problem over the page when the page cannot be loaded,
// each with a retry. The content of the "activity" window and of the main
// window's activity page.
class ActivityView : public QWidget {
    Q_OBJECT
public:
    enum class Shows { failed, connecting, page };

    explicit ActivityView(Store &store, QWidget *parent = nullptr);
    ~ActivityView() override;

    // The address to load: the runner's "login" path with its token and the
    // activity page to show next (in `look` and `lang`) as query values.
    static QUrl url(const Endpoint &endpoint, const QString &look, const QString &lang);

    // What one load report does to the page's problem.
    struct Outcome {
        enum class Kind { keep, clear, fail };
        Kind kind = Kind::keep;
        QString message;
        bool operator==(const Outcome &) const = default;
    };
    static Outcome outcome(QWebEngineLoadingInfo::LoadStatus status, QWebEngineLoadingInfo::ErrorDomain domain,
                           int code, const QString &errorString);

    Shows shows() const { return m_shows; }
    const std::optional<QString> &failure() const { return m_failure; }
    int attempt() const { return m_attempt; }
    QWebEngineView *webView() const { return m_web; }

    // How long a load may take; tests shorten it.
    static std::chrono::milliseconds loadTimeout;

    // The one off-the-record profile every activity page shares.
    static QWebEngineProfile &profile();

private:
    void rebuild();
    void load();
    // Clears the page's problem and loads it anew.
    void tryAgain();
    void report(const QWebEngineLoadingInfo &info);
    void setFailure(std::optional<QString> failure);
    // The problem's mascot, title, message and retry, laid out in `box`.
    QWidget *problem(const QString &title, const QString &message, std::function<void()> retry, QWidget *box);
    QWidget *connecting();
    QString look() const;

    Store &m_store;
    Shows m_shows = Shows::connecting;
    std::optional<QString> m_failure;
    int m_attempt = 0;
    // What the web view last loaded, so only a change of look or attempt reloads.
    QString m_loadedLook;
    int m_loadedAttempt = -1;
    QPointer<QWidget> m_content;
    // The runner the page was made for.
    std::optional<Endpoint> m_pageRunner;
    QPointer<QWebEngineView> m_web;
    QPointer<QWidget> m_overlay;
    QTimer m_timeout;
    UpdateTracker m_tracker;
};

} // namespace corvane
