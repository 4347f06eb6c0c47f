#pragma once

#include <QWidget>

class QPushButton;

namespace corvane {

class Store;

// "Acerca de Corvane": the brand mark, the version and build this program was made as, and
// the way to the page of what each version brought.
class AboutPanel : public QWidget {
    Q_OBJECT
public:
    explicit AboutPanel(Store &store, QWidget *parent = nullptr);

    // "Versión 1.2.0 (compilación 345)".
    static QString versionLine(const QString &version, const QString &build);

    QPushButton *newsButton() const { return m_news; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_news;
};

} // namespace corvane
