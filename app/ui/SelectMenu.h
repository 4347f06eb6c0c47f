#pragma once

#include "ui/ChoiceOption.h"
#include "ui/PaintTracking.h"

#include <QPushButton>

#include <vector>

class QActionGroup;

namespace corvane {

// A compact pop-up menu for a longer list of options: a raised rounded label
// with the current option and an up-down chevron; the menu marks the current
// option. Options are identified by position; the label shows the first one
// whose value equals the selection, or nothing, ending in "…" where a layout lets the
// menu be narrower than its option (a Maximum size policy).
class SelectMenu : public QPushButton {
    Q_OBJECT
public:
    using Option = ChoiceOption;

    explicit SelectMenu(std::vector<Option> options, QWidget *parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant &value);
    QString currentLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void markCurrent();
    // The menu's size with `label` on it.
    QSize sizeFor(const QString &label) const;

    std::vector<Option> m_options;
    QVariant m_selection;
    QActionGroup *m_group;
    PaintTracking m_tracking{this};
};

} // namespace corvane
