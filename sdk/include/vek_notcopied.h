#pragma once

namespace vek {

/// A member that stays with its object: a copy starts with a new `T`, and an assignment leaves it alone.
template <typename T>
struct NotCopied : T {
    NotCopied() : T() {}
    NotCopied(const NotCopied&) : T() {}
    NotCopied& operator=(const NotCopied&) { return *this; }
};

} // namespace vek
