#pragma once

#include "link/Project.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The choices of the project look editor and which of them the project shows
// now. Each pick sends one value; the editor shows it only once the runner
// reports it back.
namespace LookChoices {

// The colour swatches after the automatic one.
inline constexpr QRgb swatches[] = {0x4A6CF0, 0x2FA6C9, 0x2FB58A, 0x9B6BF2, 0xE0527A, 0xE0703F, 0x8C7A6B, 0x5C6B8A};
// "#4A6CF0": how a swatch is sent.
QString hex(QRgb rgb);
// The chosen swatch: 0 for the automatic colour, 1 to 8 for the fixed ones,
// none for a stored colour that matches none of them.
std::optional<int> chosenSwatch(const Project &project);
// A logo brings its own colours: then the colour row does nothing.
bool coloursApply(const Project &project);

// The symbols offered, three rows of eight.
const QStringList &symbols();

// Which face tile is chosen.
struct Face {
    enum class Kind { letter, logo, emoji, symbol };
    Kind kind = Kind::letter;
    QString symbol; // the symbol's name for `symbol`
    bool operator==(const Face &) const = default;
};
Face chosenFace(const Project &project);
bool hasPicture(const Project &project);

// The name to send for what was typed: trimmed, and none when it is the current name.
std::optional<QString> nameToSend(const Project &project, const QString &typed);
// The icon to send for the text the emoji picker gathered: its last character
// (one grapheme, so a flag counts as one), none when empty or already the icon.
std::optional<QString> emojiToSend(const Project &project, const QString &gathered);

// The project folder's own name, shown while the name is being edited.
QString folderName(const Project &project);

} // namespace LookChoices

} // namespace corvane
