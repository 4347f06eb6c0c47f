#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

// Lies over the body of a card that is not selected and takes the clicks that would otherwise
// reach its terminal or page: the first click selects the card, a double click focuses it. It
// draws nothing. Files dragged over it (when the card lets drops reach it) select the card but
// are never dropped here.
class Shield : public QWidget {
    Q_OBJECT
public:
    explicit Shield(QWidget *parent = nullptr);

    std::function<void()> onPress;
    std::function<void()> onDouble;
    std::function<void()> onDragIn;

    // Whether dragged files and pictures reach the shield (the card's page takes them).
    void setTakesFiles(bool takes) { setAcceptDrops(takes); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The second click of a double click was taken as one: its release goes nowhere.
    bool m_swallowRelease = false;
};

} // namespace corvane
