#pragma once

#include <QFont>

class QPushButton;
class QString;

namespace corvane {

// A flat 12 pt text button in the placeholder tone, without border or padding:
// a secondary action that sits beside a title or under a card.
QPushButton *quietButton(const QString &text, QFont::Weight weight = QFont::Normal);

} // namespace corvane
