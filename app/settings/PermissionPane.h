#pragma once

#include <QWidget>

class QPushButton;

namespace corvane {

class SettingsGroup;
class SystemAccess;

// The permissions pane: one row per permission with its state, and a button
// to the desktop's settings program where one is installed.
class PermissionPane : public QWidget {
    Q_OBJECT
public:
    explicit PermissionPane(QWidget *parent = nullptr);
    PermissionPane(SystemAccess &access, QWidget *parent = nullptr);

    // The rows, shared with the first-run sheet; their states follow `access`.
    static SettingsGroup *rows(SystemAccess &access, const QString &title = {});
    // Opens the desktop's settings program; none when no such program is installed.
    static QPushButton *systemSettingsButton();
};

} // namespace corvane
