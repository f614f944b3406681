#pragma once

#include "vek_memorymanager.h"

#include <cstdint>
#include <string_view>

namespace vek {

class DebugStream;

/// An owned, NUL-terminated text of 8-bit characters, with no encoding of its own.
///
/// Up to 15 characters need no allocation. The text ends at the first NUL, even where the length counts past
/// one, as that of `String('\0')` does. An argument may be part of the string itself. An edit for which there
/// is no memory changes nothing.
class VEK_API String {
    VEK_ALLOCATED(String)

public:
    String() = default;

    /// Null gives the empty string, here and in an assignment; no other operation accepts it.
    String(const char* text);
    explicit String(std::string_view text);
    explicit String(char character);
    String(const String& other);
    String(String&& other) noexcept;
    virtual ~String();

    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    void swap(String& other) noexcept;

    const char* getArray() const { return m_heap ? m_heap : m_inline; }
    char* getArray() { return m_heap ? m_heap : m_inline; }
    std::string_view getView() const { return getArray(); }
    int getLength() const { return m_length; }
    int getCapacity() const { return m_capacity; }
    bool isEmpty() const { return *getArray() == '\0'; }
    char operator[](int index) const { return getArray()[index]; }
    char& operator[](int index) { return getArray()[index]; }

    /// Empties the text and keeps the buffer.
    void clear() { getArray()[m_length = 0] = '\0'; }

    String& append(const char* text);
    String& append(const String& text);

    /// Appends at most `count` characters.
    String& append(const char* text, int count);
    String& append(const String& text, int count) { return append(text.getArray(), count); }

    String& operator+=(const char* text) { return append(text); }
    String& operator+=(const String& text) { return append(text); }
    String& operator+=(char character);

    /// -1, 0 or 1, by the first byte that differs, taken as unsigned.
    int compareTo(const char* other) const;
    int compareTo(const String& other) const { return compareTo(other.getArray()); }
    bool operator==(const char* other) const { return compareTo(other) == 0; }
    bool operator==(const String& other) const { return compareTo(other) == 0; }

    /// The difference of the first characters that differ other than in ASCII case, or 0.
    int compareToIgnoreCase(const char* other) const;
    int compareToIgnoreCase(const String& other) const { return compareToIgnoreCase(other.getArray()); }
    bool equalsIgnoreCase(const char* other) const { return compareToIgnoreCase(other) == 0; }

    bool beginsWith(const char* text) const;
    bool beginsWith(const String& text) const { return beginsWith(text.getArray()); }
    bool endsWith(const char* text) const;
    bool endsWith(const String& text) const { return endsWith(text.getArray()); }
    bool contains(const char* text) const;
    bool contains(const String& text) const { return contains(text.getArray()); }

    /// Removes spaces from both ends. Tabs and line ends stay.
    void trim();

    /// Replaces every occurrence of `from`, left to right. False when there is none or `from` is empty.
    bool replace(const char* from, const char* to);

    std::uint64_t getHashCode() const;

protected:
    /// Makes room for `length` characters, by raising the capacity to twice that if it is too small.
    bool grow(std::uint64_t length);

private:
    static constexpr int inlineCapacity = 15;

    bool write(std::size_t position, std::string_view text, std::uint64_t newLength);

    char m_inline[inlineCapacity + 1] = {};
    char* m_heap = nullptr;
    int m_capacity = inlineCapacity;
    int m_length = 0;
};

VEK_API String operator+(const String& left, const char* right);
VEK_API String operator+(const char* left, const String& right);
VEK_API String operator+(const String& left, const String& right);
VEK_API DebugStream& operator<<(DebugStream& stream, const String& text);

} // namespace vek
