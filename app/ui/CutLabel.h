#pragma once

#include "ui/ToneLabel.h"

namespace corvane {

// A label on one line that gives way to its neighbours: it takes the width its layout leaves
// it, however narrow, and ends its text with "…" where the text does not fit.
class CutLabel : public ToneLabel {
    Q_OBJECT
public:
    CutLabel(const QString &text, qreal pointSize, QFont::Weight weight = QFont::Normal,
             std::optional<AdaptiveColor> tone = std::nullopt, QWidget *parent = nullptr);

    // The whole text, cut again to the label's width.
    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    // Where the text is cut: at its end unless told otherwise.
    void setCutAt(Qt::TextElideMode mode);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void cut();

    QString m_full;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};

} // namespace corvane
