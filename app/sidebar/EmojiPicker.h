#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace corvane {

// Our own emoji palette: a grid of common emoji to click, and a field where any
// character can be typed or pasted. Every character that lands in it is offered
// through `gathered` with all that was gathered so far; the caller takes the last.
class EmojiPicker : public QWidget {
    Q_OBJECT
public:
    explicit EmojiPicker(QWidget *parent = nullptr);

    static const QStringList &emoji();

signals:
    void gathered(const QString &text);

private:
    QString m_text;
};

} // namespace corvane
