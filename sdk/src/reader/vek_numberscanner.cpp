/*
 * Scans numbers at the front of a text without regard to the locale. Both scanners strip white
 * space and sign with `SignedDigits`, let `std::from_chars` read the unsigned rest, and apply the
 * sign last; out-of-range input saturates instead of failing.
 */
#include "reader/vek_numberscanner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace vek {
namespace {

/// A number's text, split behind its white space and its sign.
struct SignedDigits {
    explicit SignedDigits(std::string_view text) : digits(text) {
        // For a text of nothing but white space the search returns `npos`, and the minimum then
        // removes all of it.
        digits.remove_prefix(std::min(digits.find_first_not_of(" \t\n\v\f\r"), digits.size()));
        negative = digits.starts_with('-');
        if (negative || digits.starts_with('+'))
            digits.remove_prefix(1);
    }

    std::string_view digits;
    bool negative = false;
};

/// Reads digits as a number of at most `limit`, and returns where they end; null when there are none.
const char* scanMagnitude(std::string_view digits, int base, std::uint32_t limit, std::uint32_t& magnitude) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // Out of range, `from_chars` leaves `magnitude` untouched but still returns the end of the
    // digits, so the whole number is consumed.
    magnitude = error == std::errc::result_out_of_range ? limit : std::min(magnitude, limit);
    return error == std::errc::invalid_argument ? nullptr : end;
}

/// Whether a decimal that no double can hold is too large for one, rather than too small.
bool isTooLarge(std::string_view number) {
    const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
    const auto point = static_cast<std::int64_t>(std::min(mantissa.find('.'), mantissa.size()));
    const auto leadingDigit = static_cast<std::int64_t>(mantissa.find_first_not_of("0."));

    const SignedDigits exponent(number.substr(std::min(mantissa.size() + 1, number.size())));
    std::uint32_t shift = 0;
    scanMagnitude(exponent.digits, 10, std::numeric_limits<std::uint32_t>::max(), shift);
    // Estimates the power of ten: "1e400" gives 1 - 0 + 400 = 401, too large, and "0.001e-400"
    // gives 1 - 4 - 400 = -403, too small. The sum is 64 bits wide because the exponent may have
    // saturated at 2^32 - 1.
    return point - leadingDigit + (exponent.negative ? -1 : 1) * std::int64_t{shift} > 0;
}

} // namespace

ScannedNumber<float> scanFloat(std::string_view text) {
    const auto [digits, negative] = SignedDigits(text);
    // Keeps out "inf", "nan" and a second minus, which `from_chars` would accept. An empty rest
    // ends here too.
    if (digits.substr(0, 1).find_first_of("0123456789.") != 0)
        return {};

    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::invalid_argument)
        return {};
    if (error == std::errc::result_out_of_range)
        value = isTooLarge({digits.data(), end}) ? std::numeric_limits<double>::infinity() : 0;
    return {static_cast<float>(negative ? -value : value), static_cast<std::size_t>(end - text.data())};
}

ScannedNumber<int> scanInteger(std::string_view text) {
    const auto [digits, negative] = SignedDigits(text);
    const std::uint32_t limit = negative ? 0x80000000 : 0xFFFFFFFF;

    std::uint32_t magnitude = 0;
    const char* end = nullptr;
    if (digits.starts_with("0x") || digits.starts_with("0X"))
        end = scanMagnitude(digits.substr(2), 16, limit, magnitude);
    // "0x" without a hexadecimal digit behind it falls back to octal, which reads the "0" and
    // stops at the "x".
    if (!end)
        end = scanMagnitude(digits, digits.starts_with('0') ? 8 : 10, limit, magnitude);
    if (!end)
        return {};
    // Negated as unsigned, since 2^31 has no positive `int`: "-2147483648" gives -2^31, and
    // "4294967295" wraps to -1.
    return {static_cast<int>(negative ? 0 - magnitude : magnitude),
            static_cast<std::size_t>(end - text.data())};
}

} // namespace vek
