#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

enum class Arrow { up, down, left, right };

// The tile an arrow key marks next, from the tiles in keyboard order and the frames the
// laid-out tiles reported. Nothing marked (or a mark without a frame or off the list) marks
// the first tile; ← and → step through the list without wrapping; ↑ and ↓ pick the nearest
// tile above or below, vertical distance weighing four times the horizontal, earlier tiles
// winning ties. None when the mark stays.
std::optional<QString> nextMark(Arrow arrow, const QStringList &tiles, const QHash<QString, QRectF> &frames,
                                const std::optional<QString> &marked);

// Whether a typed text goes into the overview's search: every character a letter, a digit
// or punctuation ("+" and "$" are symbols and do not).
bool searchTyping(const QString &characters);

} // namespace corvane
