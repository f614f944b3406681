#pragma once

#include <cstddef>
#include <string_view>

namespace vek {

/// A number from the front of a text. Where there is none, both members are 0.
template <typename T>
struct ScannedNumber {
    T value = 0;
    std::size_t length = 0; ///< The characters used, leading white space included.
};

/// `strtod` without the locale, hexadecimal digits, "inf" or "nan".
ScannedNumber<float> scanFloat(std::string_view text);

/// `strtol` with the base taken from the prefix, alike on every target: the low 32 bits of the value, which
/// saturates at -2^31 and 2^32 - 1.
ScannedNumber<int> scanInteger(std::string_view text);

} // namespace vek
