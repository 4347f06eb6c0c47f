#pragma once

// The desktop a benchmark's Store talks to, made quiet: notifications and the badge go
// nowhere, no sheet or dialog ever shows, and the settings live in a file of the caller's.
#include "platform/Defaults.h"
#include "platform/DockBadge.h"
#include "platform/Notifications.h"
#include "store/Desktop.h"
#include "store/StoreServices.h"

#include <memory>

namespace corvane::bench {

class QuietBadge final : public platform::Badge {
public:
    std::optional<QString> label() const override { return m_label; }
    void setLabel(const std::optional<QString> &label) override { m_label = label; }

private:
    std::optional<QString> m_label;
};

class QuietNotifications final : public platform::UserNotifications {
public:
    void post(const platform::Notification &) override {}
    void withdraw(const QString &) override {}
};

// In front (`active`) or in the background, where every finished turn counts as unseen.
class QuietDesktop final : public Desktop {
public:
    explicit QuietDesktop(bool active) : m_active(active) {}
    bool isActive() const override { return m_active; }
    void activate() override {}
    void beep() override {}
    void openUrl(const QUrl &) override {}
    void showInFileManager(const QString &) override {}
    bool canShowSheet(const CanvasHost *) const override { return false; }
    QCoro::Task<bool> alert(QString, QString, std::vector<ConfirmRequest::Fact>, QString, bool,
                            std::optional<ConfirmRequest::Other>, std::function<bool()>) override
    {
        co_return false;
    }
    QCoro::Task<std::optional<QString>> askName(QString, QString, QString, std::function<bool()>) override
    {
        co_return std::nullopt;
    }
    void registerUndo(const QString &, std::function<void()>) override {}

private:
    bool m_active;
};

// A Store's services with the quiet stand-ins and the shared settings kept in `settingsFile`.
inline StoreServices quietServices(const QString &settingsFile, bool active)
{
    platform::Defaults::shared().useFile(settingsFile);
    StoreServices services;
    services.defaults = &platform::Defaults::shared();
    services.notifications = std::make_shared<QuietNotifications>();
    services.badge = std::make_shared<QuietBadge>();
    services.desktop = std::make_shared<QuietDesktop>(active);
    return services;
}

} // namespace corvane::bench
