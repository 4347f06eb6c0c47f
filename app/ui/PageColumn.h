#pragma once

class QVBoxLayout;
class QWidget;

namespace corvane {

// A page whose content stands in one column at most 760 points wide, centred between the
// page's margins; `column` receives the column's layout.
QWidget *centredColumn(QVBoxLayout *&column);

} // namespace corvane
