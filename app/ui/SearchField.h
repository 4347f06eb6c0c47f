#pragma once

#include "ui/Theme.h"
#include "ui/WellField.h"

namespace corvane {

// The search field of lists and panels: a capsule well with the magnifying
// glass at its leading end and the text beside it, the same on every page.
// Well and glass are resolved at each paint, so they follow the appearance;
// the caret alone shows the focus.
class SearchField : public WellField {
    Q_OBJECT
public:
    struct Look {
        int height = 36;
        qreal textSize = TextSize::emphasis;
        AdaptiveColor well = BUI::soft;
        AdaptiveColor glass = BUI::text2;
        int sidePadding = 14;
    };

    explicit SearchField(const QString &placeholder, Look look, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace corvane
