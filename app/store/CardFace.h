#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace corvane {

// Which face a card shows: the runner's conversation page or the terminal. Stored by name.
enum class CardFace { visual, terminal };

inline QString rawValue(CardFace face)
{
    return face == CardFace::visual ? QStringLiteral("visual") : QStringLiteral("terminal");
}

// The face of a stored name; none for any other text.
inline std::optional<CardFace> cardFaceFromRaw(QStringView raw)
{
    if (raw == QLatin1String("visual"))
        return CardFace::visual;
    if (raw == QLatin1String("terminal"))
        return CardFace::terminal;
    return std::nullopt;
}

} // namespace corvane
