#pragma once

#include "card/PageMessage.h"
#include "link/Endpoint.h"
#include "link/Observation.h"

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QSaveFile;
class QWebEngineProfile;
class QWebEngineView;

namespace corvane {

namespace platform {
class Dictation;
class Recognizer;
} // namespace platform

class FacePage;
class ListeningMark;
class PageBridge;
class PageFiles;
class Store;

// A card's visual face: the runner's web page for one agent. The page posts messages to the
// application through a bridge that offers it the handler it expects
// (`window.webkit.messageHandlers.corvane.postMessage`); the application calls the page's
// global functions "corvanePrefs", "corvaneDictation" and "corvaneAction". The face logs the
// page in with the runner's token, keeps navigation on the runner's origin (other http and
// https links open in the desktop browser), answers the page's file requests, and loads the
// page again when its renderer dies.
//
// The page is drawn at the board's zoom. While the zoom changes it shows a still image of
// itself, scaled, and takes the new zoom once the camera rests.
class ConversationFace : public QWidget {
    Q_OBJECT

public:
    using RecognizerFactory = std::function<std::unique_ptr<platform::Recognizer>()>;
    // How long the zoom must rest before the live page takes it.
    static constexpr int kStillMs = 160;

    // `files` and `recognizer` default to the desktop's and the on-device recogniser.
    ConversationFace(Store &store, Endpoint endpoint, QString agentID, QWidget *parent = nullptr,
                     std::shared_ptr<PageFiles> files = {}, RecognizerFactory recognizer = {});
    ~ConversationFace() override;

    // The one web profile all faces share: off the record, so nothing of the pages is kept.
    // Every page is made with it: its first use has the pages drawn in software, as widgets.
    static QWebEngineProfile &profile();

    // Set by the card.
    std::function<void()> onTerminal;
    std::function<void(bool)> onFileSheet;
    // Whether the card may use the microphone now: it has the focus and can be seen.
    std::function<bool()> mayListen;

    void load();
    // "system", "dark" or "light".
    void setLook(const QString &look);
    QMap<QString, QString> prefs() const;
    // Sends the preferences when they differ from what the page last got.
    void pushPrefs();
    // Asks the page to act: "history", "new" or "files". A page still on its way gets it once loaded.
    void perform(const QString &action);
    // One message from the page, as its JSON text.
    void received(const QByteArray &json);

    // A step of a moving zoom: the page shows a still until the zoom rests.
    void setZoom(double zoom);
    // A zoom that rests: the page takes it now.
    void takeZoom(double zoom);
    bool showsStill() const { return m_still; }
    // Stops listening when the card no longer may.
    void checkListening();
    bool listening() const;
    // The card goes away: no more dictation, messages or loading.
    void close();

    QWebEngineView *view() const { return m_view; }
    const QMap<QString, QString> &sentPrefs() const { return m_sentPrefs; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The window losing the focus, or the face being hidden, ends listening.
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The card's ground under and around the page, after the look the card gave it.
    QColor ground() const;
    void handle(const PageMessage::Message &message);
    void call(const QString &function, const QVariantMap &argument);
    void evaluate(const QString &script);
    void newAgent(const PageMessage::NewAgent &request);
    void save(const PageMessage::Save &file);
    // Why a save to `path` failed, in words the user reads after "No pude guardar …: ".
    static QString saveFailure(const QSaveFile &out, const QString &path);
    void openFile(const PageMessage::OpenFile &request);
    void dictate(const PageMessage::Dictate &request);
    platform::Dictation &dictation();
    void showListening(bool on);
    void settleZoom();

    Store &m_store;
    Endpoint m_endpoint;
    QString m_agentID;
    std::shared_ptr<PageFiles> m_files;
    RecognizerFactory m_recognizer;
    QWebEngineView *m_view = nullptr;
    FacePage *m_page = nullptr;
    PageBridge *m_bridge = nullptr;
    ListeningMark *m_mark = nullptr;
    std::unique_ptr<platform::Dictation> m_dictation;
    QMap<QString, QString> m_sentPrefs;
    QString m_look = QStringLiteral("system");
    bool m_closed = false;
    // The page is on its way (the first load waits for the card's look); actions asked meanwhile wait.
    bool m_loading = true;
    QStringList m_waitingActions;
    // The last load failed: it is tried again once the connection to the runner is back.
    bool m_failed = false;
    UpdateTracker m_comeback;

    double m_zoom = 1;
    bool m_still = false;
    QPixmap m_stillImage;
    QTimer m_zoomRest;
};

} // namespace corvane
