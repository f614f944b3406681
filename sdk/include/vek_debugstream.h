#pragma once

#include "vek_memorymanager.h"

#include <cstddef>

namespace vek {

/// Collects text and hands it to the host a line at a time. The host derives from it, implements `write` and
/// installs the stream in `Debug`. It allocates, so it must live within the lifetime of the allocator.
class VEK_API DebugStream {
    VEK_ALLOCATED(DebugStream)

public:
    DebugStream();
    DebugStream(const DebugStream&) = delete;
    DebugStream& operator=(const DebugStream&) = delete;
    virtual ~DebugStream();

    /// Receives the collected text, with its line feed if it has one.
    virtual void write(const char* line) = 0;

    /// Hands over what has been collected.
    void flush();

    /// A line feed flushes the stream. It does so only here, not within a text or as an `unsigned char`.
    DebugStream& operator<<(char character);
    DebugStream& operator<<(unsigned char character);
    DebugStream& operator<<(const char* text);
    DebugStream& operator<<(const unsigned char* text);
    DebugStream& operator<<(int value);
    DebugStream& operator<<(unsigned value);

    /// Six decimals, without an exponent.
    DebugStream& operator<<(float value);
    DebugStream& operator<<(double value);

    /// "0x" and all of the address's hexadecimal digits.
    DebugStream& operator<<(const void* address);

protected:
    void addData(const char* text, std::size_t count);

private:
    bool setCapacity(std::uint64_t capacity);

    template <typename... Values>
    DebugStream& print(const char* format, Values... values);

    char* m_buffer = nullptr;
    unsigned m_capacity = 0;
    unsigned m_count = 0;
};

} // namespace vek
