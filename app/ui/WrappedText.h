#pragma once

#include <QFont>
#include <QWidget>

class QTextLayout;

namespace corvane {

// A plain text of as many lines as it needs at the width its layout gives it: it breaks between
// words, and inside a word longer than a line (an address, a name without spaces), so it never
// asks for more width than it is given. Its lines start at the left edge, beside what stands
// before it, whatever the direction of the text they hold.
class WrappedText : public QWidget {
    Q_OBJECT
public:
    WrappedText(const QString &text, const QFont &font, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in `layout` at `width`; gives the height it takes.
    qreal layOut(QTextLayout &layout, qreal width) const;

    QString m_text;
};

} // namespace corvane
