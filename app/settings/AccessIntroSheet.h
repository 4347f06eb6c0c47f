#pragma once

#include <QDialog>

namespace corvane {

struct PermissionFacts;

// "Antes de empezar": shown once on the first run when a permission is
// missing, it says why notifications matter, shows the permission rows and
// offers the desktop's settings program. Nothing is asked for on Linux: both
// buttons close it.
class AccessIntroSheet : public QDialog {
    Q_OBJECT
public:
    explicit AccessIntroSheet(QWidget *parent = nullptr);
    AccessIntroSheet(const PermissionFacts &facts, QWidget *parent = nullptr);
};

} // namespace corvane
