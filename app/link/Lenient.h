#pragma once

#include <optional>

namespace corvane {

// A value whose decoding may fail without failing what holds it: a failed decoding
// leaves `value` empty. Used where a tool's own input varies beyond our control.
template <class T>
struct Lenient {
    std::optional<T> value;
    bool operator==(const Lenient &) const = default;
};

} // namespace corvane
