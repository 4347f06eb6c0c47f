#pragma once

#include <QString>

#include <optional>

namespace corvane::platform {

// The count shown on the application's launcher icon.
class Badge {
public:
    virtual ~Badge() = default;

    // The label shown now; none when the icon carries no count.
    virtual std::optional<QString> label() const = 0;
    virtual void setLabel(const std::optional<QString> &label) = 0;
};

// Unity's LauncherEntry signal, which docks and panels that show counts listen
// to. Best effort: a desktop that ignores it simply shows no count.
class LauncherBadge final : public Badge {
public:
    std::optional<QString> label() const override { return m_label; }
    void setLabel(const std::optional<QString> &label) override;

private:
    std::optional<QString> m_label;
};

} // namespace corvane::platform
