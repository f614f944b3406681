#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace vek {

template <std::unsigned_integral Word>
using WordBytes = std::array<std::uint8_t, sizeof(Word)>;

template <std::unsigned_integral Word>
constexpr WordBytes<Word> toLittleEndian(Word word) {
    WordBytes<Word> bytes{};
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        bytes[i] = static_cast<std::uint8_t>(word >> 8 * i);
    return bytes;
}

template <std::unsigned_integral Word>
constexpr WordBytes<Word> toBigEndian(Word word) {
    WordBytes<Word> bytes{};
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        bytes[sizeof(Word) - 1 - i] = static_cast<std::uint8_t>(word >> 8 * i);
    return bytes;
}

template <std::unsigned_integral Word>
constexpr Word fromBigEndian(const std::uint8_t* bytes) {
    Word word = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        word = static_cast<Word>(word << 8 | bytes[i]);
    return word;
}

} // namespace vek
