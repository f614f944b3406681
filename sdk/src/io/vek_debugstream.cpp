/*
 * Formats values as text and collects them in a growing buffer until flush ends the text with a
 * null and hands it to write. Numbers and addresses pass through print, and all text reaches the
 * buffer through addData. A newline given as a single char triggers the flush; one inside a string
 * does not.
 */
#include "vek_debugstream.h"

#include "vek_debug.h"
#include "vek_string.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vek {
namespace {

constexpr unsigned initialCapacity = 1024;

// The largest double has 309 digits before its point and gets 6 after it.
constexpr std::size_t longestNumber = 320;

} // namespace

DebugStream* Debug::s_infoStream = nullptr;
DebugStream* Debug::s_warningStream = nullptr;
DebugStream* Debug::s_errorStream = nullptr;

DebugStream::DebugStream() {
    setCapacity(initialCapacity);
}

DebugStream::~DebugStream() {
    MemoryManager::deallocate(m_buffer);
}

void DebugStream::flush() {
    if (!m_buffer)
        return;
    m_buffer[m_count] = '\0';
    write(m_buffer);
    m_count = 0;
}

template <typename... Values>
DebugStream& DebugStream::print(const char* format, Values... values) {
    // A sign, 309 digits, the point, 6 decimals and the closing null take 318 bytes, so the
    // largest double fits.
    char text[longestNumber];
    std::snprintf(text, sizeof(text), format, values...);
    return *this << text;
}

DebugStream& DebugStream::operator<<(char character) {
    addData(&character, 1);
    if (character == '\n')
        flush();
    return *this;
}

DebugStream& DebugStream::operator<<(unsigned char character) {
    // Unlike the char overload, this one does not flush on a newline.
    addData(reinterpret_cast<const char*>(&character), 1);
    return *this;
}

DebugStream& DebugStream::operator<<(const char* text) {
    addData(text, std::strlen(text));
    return *this;
}

DebugStream& DebugStream::operator<<(const unsigned char* text) {
    return *this << reinterpret_cast<const char*>(text);
}

DebugStream& DebugStream::operator<<(int value) {
    return print("%i", value);
}

DebugStream& DebugStream::operator<<(unsigned value) {
    return print("%u", value);
}

DebugStream& DebugStream::operator<<(float value) {
    return *this << static_cast<double>(value);
}

DebugStream& DebugStream::operator<<(double value) {
    return print("%f", value);
}

DebugStream& DebugStream::operator<<(const void* address) {
    // Two hex digits per byte pad the address to a fixed width, 16 digits where pointers have 8
    // bytes.
    constexpr int digits = 2 * sizeof(address);
    return print("0x%0*" PRIXPTR, digits, reinterpret_cast<std::uintptr_t>(address));
}

DebugStream& operator<<(DebugStream& stream, const String& text) {
    return stream << text.getArray();
}

void DebugStream::addData(const char* text, std::size_t count) {
    // The extra byte keeps m_count below the capacity, which is the room flush needs for its null.
    // With 1000 characters held, 50 more need 1051, so the capacity becomes 2102.
    const std::uint64_t needed = std::uint64_t{m_count} + count + 1;
    if (needed >= m_capacity && !setCapacity(2 * needed))
        return;
    std::copy_n(text, count, m_buffer + m_count);
    m_count += static_cast<unsigned>(count);
}

bool DebugStream::setCapacity(std::uint64_t capacity) {
    char* buffer =
        static_cast<char*>(MemoryManager::allocate(capacity, __FILE__, __LINE__, "DebugStreamData"));
    // A failed allocation leaves the old block and its text in place.
    if (!buffer)
        return false;
    std::copy_n(m_buffer, m_count, buffer);
    MemoryManager::deallocate(std::exchange(m_buffer, buffer));
    m_capacity = static_cast<unsigned>(capacity);
    return true;
}

} // namespace vek
