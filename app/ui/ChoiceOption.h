#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include <vector>

namespace corvane {

// One option of a choice control: the value it stands for and its label.
// Options are identified by position, so two may share a label or a value.
struct ChoiceOption {
    QVariant value;
    QString label;
    // Menus only: a separator goes before this option, headed by this text when it has one.
    std::optional<QString> section = std::nullopt;

    bool operator==(const ChoiceOption &) const = default;
};

// The first option whose value equals `selection`, or -1.
inline int firstMatching(const std::vector<ChoiceOption> &options, const QVariant &selection)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].value == selection)
            return int(i);
    return -1;
}

} // namespace corvane
