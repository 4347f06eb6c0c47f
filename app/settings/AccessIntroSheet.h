#pragma once

#include <QDialog>

namespace corvane {

class SystemAccess;

// "Antes de empezar": shown once on the first run when a permission is
// missing, it says why notifications matter, shows the permission rows and
// offers the desktop's settings program. Nothing is asked for on Linux: both
// buttons close it.
class AccessIntroSheet : public QDialog {
    Q_OBJECT
public:
    explicit AccessIntroSheet(QWidget *parent = nullptr);
    AccessIntroSheet(SystemAccess &access, QWidget *parent = nullptr);
};

} // namespace corvane
