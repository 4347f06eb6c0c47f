#pragma once

#include "link/Agent.h"
#include "ui/ChoiceOption.h"

#include <QPushButton>

#include <optional>
#include <vector>

class QActionGroup;

namespace corvane {

class HoverFill;

// A compact menu picker drawn as a capsule chip: a mark, the chosen option's label and a
// small chevron; its menu lists every option and checks the chosen one. Options carry
// their id as a text value. A selection that matches no option shows the first option's
// label and checks nothing; the picker never changes its selection by itself.
class ChipPicker : public QPushButton {
    Q_OBJECT
public:
    // `quiet`: no fill at rest. `longest`: the most characters of the label shown.
    ChipPicker(QString symbol, bool quiet, std::optional<int> longest, QWidget *parent = nullptr);

    // The chip's mark: a provider's mark wins over a tool's, which wins over the symbol.
    void setLogo(std::optional<Agent::Kind> kind);
    void setCli(std::optional<QString> id);

    // Replaces the options; the menu is rebuilt only when they differ.
    void setOptions(std::vector<ChoiceOption> options);
    const std::vector<ChoiceOption> &options() const { return m_options; }
    void setSelection(const QString &id);
    const QString &selection() const { return m_selection; }

    // The text on the chip.
    QString shown() const { return shown(m_options, m_selection, m_longest); }
    static QString shown(const std::vector<ChoiceOption> &options, const QString &selection,
                         std::optional<int> longest);

    // In a row short of room the chip narrows, down to its label's first 9 characters and "…",
    // rather than pushing the row past its container; otherwise it keeps its whole width.
    void setGivesWay(bool givesWay);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose an option (also the one already chosen).
    void chosen(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal markWidth() const;
    void markCurrent();

    QString m_symbol;
    bool m_quiet;
    std::optional<int> m_longest;
    bool m_givesWay = false;
    std::optional<Agent::Kind> m_logo;
    std::optional<QString> m_cli;
    std::vector<ChoiceOption> m_options;
    QString m_selection;
    QActionGroup *m_group;
    HoverFill *m_fill;
};

} // namespace corvane
