#pragma once

#include "ui/Theme.h"

#include <QLabel>

#include <optional>

namespace corvane {

// A plain-text label in the system font at a given size and weight, coloured
// with an adaptive colour (or the palette's text colour) that follows the
// light and dark appearance.
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString &text, qreal pointSize, QFont::Weight weight = QFont::Normal,
              std::optional<AdaptiveColor> tone = std::nullopt, QWidget *parent = nullptr);

    void setTone(std::optional<AdaptiveColor> tone);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    std::optional<AdaptiveColor> m_tone;
};

} // namespace corvane
