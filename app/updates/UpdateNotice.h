#pragma once

#include "updates/NoticeLook.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class UpdateEngine;

// The update engine's entry in the sidebar's notice column: it shows the engine's phase at
// all times, hidden while there is nothing to show. The rows of an available or a ready
// update open a detail with the notes and the user's choices.
class UpdateNotice : public QWidget {
    Q_OBJECT
public:
    // `activeAgents` counts the agents a restart would stop (none when not given).
    explicit UpdateNotice(UpdateEngine &engine, std::function<int()> activeAgents = {}, QWidget *parent = nullptr);

    // Opens the detail of an available or ready update, as clicking its row does.
    void openDetail();
    QWidget *detail() const { return m_detail; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void present(const NoticeLook &look);
    void fillDetail(QFrame *popup, QVBoxLayout *column);
    QColor tint(NoticeLook::Tint tint) const;

    UpdateEngine &m_engine;
    std::function<int()> m_activeAgents;
    NoticeLook m_look;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QToolButton *m_cancel;
    QProgressBar *m_bar;
    QPointer<QWidget> m_detail;
};

} // namespace corvane
