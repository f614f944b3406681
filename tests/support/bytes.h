/*
 * Builds byte sequences to compare with or feed to the library, and offers streams that work on a
 * vector in memory. The word helpers all rest on one big-endian routine. Both streams share a base
 * that holds the content and a single position, which reads, writes and seeks move.
 */
#pragma once

#include "vek_inputstream.h"
#include "vek_outputstream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test {

using Bytes = std::vector<std::uint8_t>;

/// The bytes of pairs of hexadecimal digits, with any spaces between the pairs: `hex("07EA 04")`.
inline Bytes hex(std::string_view digits) {
    Bytes bytes;
    // The search skips spaces and the step passes a pair, so "07EA 04" is read at offsets 0, 2 and
    // 5. A search from the end gives `npos`.
    for (std::size_t i = 0; (i = digits.find_first_not_of(' ', i)) != digits.npos; i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
    return bytes;
}

inline Bytes operator+(Bytes left, const Bytes& right) {
    for (const std::uint8_t byte : right)
        left.push_back(byte);
    return left;
}

inline Bytes bigEndian(std::uint32_t word) {
    Bytes bytes;
    // The shift must be signed, since the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}

inline Bytes littleEndian(std::uint32_t word) {
    Bytes bytes = bigEndian(word);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

/// The values as a snapshot stores them.
inline Bytes realBytes(std::initializer_list<float> values) {
    Bytes bytes;
    for (const float value : values)
        bytes = bytes + bigEndian(std::bit_cast<std::uint32_t>(value));
    return bytes;
}

// An empty `part` is found in any content except empty content, where begin equals end.
inline bool containsBytes(const Bytes& bytes, const Bytes& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

/// What the two streams below share. They use no library memory.
template <typename Base>
class BytesStream : public Base {
public:
    unsigned long getCurrentSeekPosition() override { return static_cast<unsigned long>(m_position); }
    int seek(unsigned long position) override {
        // Clamping keeps the position within the content, as the unsigned subtraction in `read`
        // requires.
        m_position = std::min<std::size_t>(position, bytes.size());
        return 0;
    }
    void close() override {}

    Bytes bytes;

protected:
    std::size_t m_position = 0;
};

class BytesInputStream : public BytesStream<InputStream> {
public:
    explicit BytesInputStream(Bytes content) { bytes = std::move(content); }

    int read(void* buffer, unsigned count) override {
        // A read near the end is cut short: at position 8 of 10, a request for 4 yields 2, and the
        // next yields 0.
        const std::size_t available = std::min<std::size_t>(count, bytes.size() - m_position);
        std::copy_n(bytes.data() + m_position, available, static_cast<std::uint8_t*>(buffer));
        m_position += available;
        return static_cast<int>(available);
    }
};

class BytesOutputStream : public BytesStream<OutputStream> {
public:
    int write(const void* buffer, unsigned count) override {
        // Only a write past the end grows the content, so writing after a seek back overwrites in
        // place and keeps the tail.
        bytes.resize(std::max(bytes.size(), m_position + count));
        std::copy_n(static_cast<const std::uint8_t*>(buffer), count, bytes.data() + m_position);
        m_position += count;
        return static_cast<int>(count);
    }
};

} // namespace vek::test
