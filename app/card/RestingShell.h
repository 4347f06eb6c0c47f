#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

// The face of a shell card lowered to a strip: its folder instead of its terminal. A press
// wakes the card. Its measures are in card points: the card places it at them times its zoom,
// and it paints scaled by the same zoom.
class RestingShell : public QWidget {
    Q_OBJECT
public:
    explicit RestingShell(QWidget *parent = nullptr);

    std::function<void()> onPress;

    // The folder, with the home folder shown as "~".
    void showFolder(const QString &folder);
    const QString &folderText() const { return m_path; }
    // The folder as drawn (cut in the middle when long) and where, in points.
    QString shownFolder() const;
    QRectF folderFrame() const;
    void setZoom(qreal zoom);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    qreal m_zoom = 1;
};

} // namespace corvane
