#pragma once

#include "link/Observation.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace corvane {

class Store;

// A capsule over the board saying that it is narrowed to a project (or a
// folder of it) and how many of all cards it shows, with a button that shows
// them all again.
class HiddenNotice : public QWidget {
    Q_OBJECT
public:
    explicit HiddenNotice(Store &store, QWidget *parent = nullptr);

    // The filter's path: the project's name and the folder's title, whichever exist, joined by " › ".
    static QString path(const Store &store);
    // "N de M tarjetas".
    static QString countText(int shown, int total);

    QString text() const;
    QAbstractButton *showAllButton() const { return m_showAll; }
    // Keeps it at most `width` wide: a long path is cut with "…", the count stays whole.
    void fitWithin(int width);
    // The line as shown, its path cut or not.
    const QString &shownText() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    Store &m_store;
    int m_room = QWIDGETSIZE_MAX;
    QString m_shown;
    QLabel *m_eye = nullptr;
    QLabel *m_text = nullptr;
    QAbstractButton *m_showAll = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
