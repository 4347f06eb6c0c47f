#pragma once

#include "updates/NoticeLook.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class BusyIndicator;
class UpdateEngine;

// The update engine's entry in the sidebar's notice column: it shows the engine's phase at
// all times, hidden while there is nothing to show. The rows of an available or a ready
// update open a detail with the notes and the user's choices.
class UpdateNotice : public QWidget {
    Q_OBJECT
public:
    // What the notice asks of the board around it; each part may be left out.
    struct Host {
        // The agents a restart would stop as far as the board knows at once (this computer's
        // when it shows them)...
        std::function<int()> activeNow;
        // ...and as this computer's runner tells them, read anew each time the detail opens.
        std::function<QCoro::Task<int>()> countLocal;
        // Opens the page that tells what each version brought; without it there is no link.
        std::function<void()> openWhatsNew;
    };

    explicit UpdateNotice(UpdateEngine &engine, Host host = {}, QWidget *parent = nullptr);

    // Opens the detail of an available or ready update, as clicking its row does.
    void openDetail();
    QWidget *detail() const { return m_detail; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A message that waits for the user's eyes is seen once the notice shows in the window in front.
    void noteIfSeen();
    void present(const NoticeLook &look);
    void fillDetail(QFrame *popup, QVBoxLayout *column);
    QCoro::Task<> countAgents(QLabel *line);
    QColor tint(NoticeLook::Tint tint) const;

    UpdateEngine &m_engine;
    Host m_host;
    NoticeLook m_look;
    QLabel *m_icon;
    BusyIndicator *m_busy;
    QLabel *m_title;
    QLabel *m_subtitle;
    QToolButton *m_cancel;
    QProgressBar *m_bar;
    QPointer<QWidget> m_detail;
};

} // namespace corvane
