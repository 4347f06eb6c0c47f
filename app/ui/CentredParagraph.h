#pragma once

#include "ui/ToneLabel.h"

namespace corvane {

// A paragraph centred in a column at most `widest` wide: a text that fits stays on one line at
// its own width, a longer one wraps at `widest`, and the height it asks for is that of every
// line at the width it will be shown at, also where its layout centres it in a wider column.
class CentredParagraph : public ToneLabel {
    Q_OBJECT
public:
    CentredParagraph(const QString &text, int widest, qreal pointSize, QFont::Weight weight = QFont::Normal,
                     std::optional<AdaptiveColor> tone = std::nullopt, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // The text's own width, up to `widest`.
    int textWidth() const;

    int m_widest;
};

} // namespace corvane
