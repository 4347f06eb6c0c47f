#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

namespace corvane {

class PillButton;
struct Agent;

// Over the terminal of an agent that is not running: its status, why it stopped, and a button
// that restarts it. The terminal shows dimly through it. Its measures are in card points: the
// card places it at them times its zoom, and it paints and places its button at the same zoom.
class ResumeOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ResumeOverlay(QWidget *parent = nullptr);

    std::function<void()> onResume;
    // "Reiniciar", which calls onResume.
    PillButton *button() const { return m_button; }

    // The agent's status as the title; as the detail, `failureCause` after an error, else the
    // agent's own detail. An empty detail is hidden.
    void describe(const Agent &agent, const QString &failureCause);
    void setZoom(qreal zoom);

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    bool detailShown() const { return !m_detail.isEmpty(); }
    // The detail as drawn: wrapped to the overlay, at most three lines.
    const QStringList &detailLines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QString m_title;
    QString m_detail;
    QStringList m_lines;
    PillButton *m_button;
    qreal m_zoom = 1;
    // The stack's top and width, in points.
    qreal m_top = 0;
    qreal m_width = 0;
};

} // namespace corvane
