#include "reader/vek_userdatatagreader.h"

#include <charconv>
#include <iterator>

namespace vek {

void UserDataTagReader::onContents(float value) {
    constexpr int decimals = 6;
    char digits[64]; // The largest float has 39 digits before its point.
    char* end = std::to_chars(digits, std::end(digits), value, std::chars_format::fixed, decimals).ptr;
    onContents(String(std::string_view(digits, end)));
}

void UserDataTagReader::onContents(const String& text) {
    // Appending a whole text would search all that has been collected for its end, once for every word.
    for (const char character : text.getView())
        m_userData += character;
    m_userData += ' ';
}

} // namespace vek
