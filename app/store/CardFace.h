#pragma once

namespace corvane {

// Which face a card shows: the runner's conversation page or the terminal.
enum class CardFace { visual, terminal };

} // namespace corvane
