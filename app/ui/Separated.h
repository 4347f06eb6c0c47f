#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace corvane {

// A column whose children are kept apart by a separator: one between each two
// neighbours, none before the first or after the last. A hidden child counts as
// absent, so hiding one never leaves two lines together or one at an end.
class Separated : public QWidget {
    Q_OBJECT
public:
    using SeparatorFactory = std::function<QWidget *(QWidget *parent)>;

    explicit Separated(SeparatorFactory separator, QWidget *parent = nullptr);

    void addItem(QWidget *item);
    int itemCount() const { return m_items; }
    int separatorCount() const { return m_items > 0 ? m_items - 1 : 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSeparators();

    SeparatorFactory m_separator;
    QVBoxLayout *m_layout;
    int m_items = 0;
    // The separator above each item after the first, with that item.
    QList<std::pair<QWidget *, QWidget *>> m_below;
    QWidget *m_first = nullptr;
};

// A full-width line of 1 pt in an adaptive colour.
class Hairline : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvane
