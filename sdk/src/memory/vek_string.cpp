#include "vek_string.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace vek {
namespace {

int toLowerCase(char character) {
    const int code = static_cast<signed char>(character);
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

} // namespace

String::String(const char* text) {
    *this = text;
}

String::String(std::string_view text) {
    write(0, text, text.size());
}

String::String(char character) {
    *this += character;
}

String::String(const String& other) {
    *this = other;
}

String::String(String&& other) noexcept {
    swap(other);
}

String::~String() {
    MemoryManager::deallocate(m_heap);
}

String& String::operator=(const char* text) {
    const std::string_view view = text ? text : "";
    write(0, view, view.size());
    return *this;
}

String& String::operator=(const String& other) {
    write(0, {other.getArray(), static_cast<std::size_t>(other.m_length)}, other.m_length);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    String(std::move(other)).swap(*this);
    return *this;
}

void String::swap(String& other) noexcept {
    std::swap(m_inline, other.m_inline);
    std::swap(m_heap, other.m_heap);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_length, other.m_length);
}

String& String::append(const char* text) {
    return append(text, std::numeric_limits<int>::max());
}

String& String::append(const String& text) {
    write(getView().size(), text.getView(), static_cast<std::uint64_t>(m_length) + text.m_length);
    return *this;
}

String& String::append(const char* text, int count) {
    int length = 0;
    while (length < count && text[length] != '\0')
        ++length;
    write(getView().size(), {text, static_cast<std::size_t>(length)},
          static_cast<std::uint64_t>(m_length) + length);
    return *this;
}

String& String::operator+=(char character) {
    if (grow(m_length + 1)) {
        getArray()[m_length++] = character;
        getArray()[m_length] = '\0';
    }
    return *this;
}

int String::compareTo(const char* other) const {
    const int order = std::strcmp(getArray(), other);
    return (order > 0) - (order < 0);
}

int String::compareToIgnoreCase(const char* other) const {
    const char* own = getArray();
    for (; *own != '\0' && toLowerCase(*own) == toLowerCase(*other); ++own)
        ++other;
    return toLowerCase(*own) - toLowerCase(*other);
}

bool String::beginsWith(const char* text) const {
    return getView().starts_with(text);
}

bool String::endsWith(const char* text) const {
    return getView().ends_with(text);
}

bool String::contains(const char* text) const {
    return std::strstr(getArray(), text) != nullptr;
}

void String::trim() {
    std::string_view text = getView();
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    write(0, text, text.size());
}

bool String::replace(const char* from, const char* to) {
    const std::string_view pattern = from;
    if (pattern.empty() || !contains(from))
        return false;

    String result;
    const auto add = [&result](std::string_view text) {
        return result.write(result.m_length, text, static_cast<std::uint64_t>(result.m_length) + text.size());
    };
    std::string_view rest = getView();
    for (std::size_t at; (at = rest.find(pattern)) != rest.npos; rest.remove_prefix(at + pattern.size()))
        if (!add(rest.substr(0, at)) || !add(to))
            return false;
    return add(rest) && write(0, result.getView(), result.m_length);
}

std::uint64_t String::getHashCode() const {
    // FNV-1a. Names often differ only in a serial number, which a plain weighted sum would barely tell apart.
    constexpr std::uint64_t offsetBasis = 0xCBF29CE484222325;
    constexpr std::uint64_t prime = 0x100000001B3;
    std::uint64_t hash = offsetBasis;
    for (const char* character = getArray(); *character != '\0'; ++character)
        hash = (hash ^ static_cast<unsigned char>(*character)) * prime;
    return hash;
}

bool String::grow(std::uint64_t length) {
    if (length <= static_cast<std::uint64_t>(m_capacity))
        return true;
    if (length > std::numeric_limits<int>::max() / 2)
        return false;

    const int capacity = 2 * static_cast<int>(length);
    char* buffer =
        static_cast<char*>(MemoryManager::allocate(capacity + 1, __FILE__, __LINE__, "StringData"));
    if (!buffer)
        return false;
    std::fill(std::copy_n(getArray(), m_length, buffer), buffer + capacity + 1, '\0');
    MemoryManager::deallocate(std::exchange(m_heap, buffer));
    m_capacity = capacity;
    return true;
}

// Puts `text` at `position` and ends the string after it.
bool String::write(std::size_t position, std::string_view text, std::uint64_t newLength) {
    // Text from this very string has to be found again, should the buffer move.
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(text.data()) - reinterpret_cast<std::uintptr_t>(getArray());
    const bool isOwnText = offset <= static_cast<std::uintptr_t>(m_length);
    if (!grow(newLength))
        return false;

    char* buffer = getArray();
    std::char_traits<char>::move(buffer + position, isOwnText ? buffer + offset : text.data(), text.size());
    std::fill(buffer + position + text.size(), buffer + newLength + 1, '\0');
    m_length = static_cast<int>(newLength);
    return true;
}

String operator+(const String& left, const char* right) {
    String sum = left;
    sum += right;
    return sum;
}

String operator+(const char* left, const String& right) {
    return String(left) + right;
}

String operator+(const String& left, const String& right) {
    String sum = left;
    sum += right;
    return sum;
}

} // namespace vek
