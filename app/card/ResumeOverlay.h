#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace corvane {

class PillButton;
struct Agent;

// Over the terminal of an agent that is not running: its status, why it stopped, and a button
// that restarts it. The terminal shows dimly through it.
class ResumeOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ResumeOverlay(QWidget *parent = nullptr);

    std::function<void()> onResume;

    // The agent's status as the title; as the detail, `failureCause` after an error, else the
    // agent's own detail. An empty detail is hidden.
    void describe(const Agent &agent, const QString &failureCause);

    QString title() const;
    QString detail() const;
    bool detailShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_detail;
    PillButton *m_button;
};

} // namespace corvane
