#pragma once

#include <QWidget>

class QPushButton;

namespace corvane {

class SettingsGroup;
struct PermissionFacts;

// The permissions pane: one row per permission with its state, and a button
// to the desktop's settings program where one is installed.
class PermissionPane : public QWidget {
    Q_OBJECT
public:
    explicit PermissionPane(QWidget *parent = nullptr);
    PermissionPane(const PermissionFacts &facts, QWidget *parent = nullptr);

    // The rows, shared with the first-run sheet.
    static SettingsGroup *rows(const PermissionFacts &facts, const QString &title = {});
    // Opens the desktop's settings program; none when no such program is installed.
    static QPushButton *systemSettingsButton();
};

} // namespace corvane
