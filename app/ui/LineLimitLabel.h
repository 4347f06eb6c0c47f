#pragma once

#include "ui/ToneLabel.h"

namespace corvane {

// A note that keeps to at most `lines` lines at whatever width its layout gives it: its text
// wraps there, and what does not fit ends the last line with an ellipsis. It asks for no width
// of its own, so it never pushes the controls beside it.
class LineLimitLabel : public ToneLabel {
    Q_OBJECT
public:
    LineLimitLabel(int lines, qreal pointSize, QFont::Weight weight = QFont::Normal,
                   std::optional<AdaptiveColor> tone = std::nullopt, QWidget *parent = nullptr);

    // The whole text; what shows is its first lines.
    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void wrap();

    int m_lines;
    QString m_text;
};

} // namespace corvane
