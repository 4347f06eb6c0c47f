#pragma once

#include <QWidget>

namespace corvane {

namespace platform {
class Defaults;
}

// A small painted card that shows the stored conversation settings as they
// look: the text size, the density, the detail of the steps and the send key.
// It repaints whenever one of them is written.
class CardPreview : public QWidget {
    Q_OBJECT
public:
    explicit CardPreview(platform::Defaults &defaults, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    platform::Defaults &m_defaults;
};

} // namespace corvane
