#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace corvane {

// The face of a shell card lowered to a strip: its folder instead of its terminal. A press
// wakes the card.
class RestingShell : public QWidget {
    Q_OBJECT
public:
    explicit RestingShell(QWidget *parent = nullptr);

    std::function<void()> onPress;

    // The folder, with the home folder shown as "~".
    void showFolder(const QString &folder);
    const QString &folderText() const { return m_path; }
    QRect folderFrame() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QLabel *m_folder;
    QString m_path;
};

} // namespace corvane
