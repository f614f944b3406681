/*
 * Checks String against std::string or fixed texts: storage, appending, comparing, searching,
 * trimming and replacing. Where content matters, expectText compares both the text and the length.
 * The storage test reads the shared testAllocator(), whose largest request must still be 0 once
 * the string holds fifteen characters.
 */
#include "support/counting_allocator.h"
#include "vek_string.h"

#include <gtest/gtest.h>

#include <string>

namespace vek::test {
namespace {

void expectText(const String& string, const std::string& text) {
    EXPECT_EQ(string.getArray(), text);
    EXPECT_EQ(string.getLength(), static_cast<int>(text.size()));
}

TEST(String, MovesToTheHeapAtSixteenCharacters) {
    String string = "123456789012345";
    EXPECT_EQ(testAllocator().largestRequest, 0u);
    string += '6';
    // One byte more than the capacity of 32, which leaves room for the terminator.
    EXPECT_EQ(testAllocator().largestRequest, 33u);
    EXPECT_EQ(string.getCapacity(), 32);

    String other = "short";
    other.swap(string);
    expectText(other, "1234567890123456");
    expectText(string, "short");
    expectText(other = nullptr, "");
}

TEST(String, AppendsAndAssignsPartsOfItself) {
    String string = "0123456789";
    std::string expected = string.getArray();
    for (int round = 0; round < 5; ++round) {
        string += string;
        // The source lies in the string's own buffer, so growing must not lose it before it is
        // copied.
        string.append(string.getArray() + 3, 9);
        string = string.getArray() + 1;
        expected += expected;
        expected = (expected + expected.substr(3, 9)).substr(1);
        expectText(string, expected);
    }
    // A count past the end stops at the terminator, and a count of -1 appends nothing.
    expectText("<" + String("a").append("bc", 9).append("d", -1) + ">", "<abc>");
}

TEST(String, CountsANulButEndsItsTextThere) {
    String string('\0');
    EXPECT_TRUE(string.isEmpty());
    EXPECT_EQ(string.getLength(), 1);
    string += "ab";
    EXPECT_EQ(string, "ab");
    EXPECT_EQ(string.getLength(), 3);
}

TEST(String, ComparesAndSearches) {
    const String string = "abd";
    EXPECT_EQ(string.compareTo("abz"), -1);
    EXPECT_EQ(string.compareTo("ab"), 1);
    // Bytes rank as unsigned: 0xE9 comes after 'a' even where char is signed.
    EXPECT_EQ(string.compareTo("\xE9"), -1);
    EXPECT_EQ(string.compareToIgnoreCase("ABA"), 3);
    EXPECT_EQ(string.compareToIgnoreCase("ABD"), 0);
    // The end of the shorter text counts as 0, so the result is 0 - 'e'.
    EXPECT_EQ(string.compareToIgnoreCase("ABDE"), -'e');
    EXPECT_TRUE(string.beginsWith("") && string.beginsWith("ab") && string.endsWith("bd") &&
                string.contains(""));
    EXPECT_FALSE(string.beginsWith("abde") || string.endsWith("aabd") || string.contains("ad"));
}

TEST(String, TrimsSpacesOnly) {
    for (const auto& [text, trimmed] :
         {std::pair{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {" \ta\n ", "\ta\n"}}) {
        String string = text;
        string.trim();
        expectText(string, trimmed);
    }
}

TEST(String, ReplacesLeftToRightWithoutRescanning) {
    const struct {
        const char *text, *from, *to, *result;
    } cases[] = {
        {"a &lt; b &lt; c", "&lt;", "<", "a < b < c"},
        {"aaaaa", "aa", "aaaaaaaab", "aaaaaaaabaaaaaaaaba"},
        {"abab", "ab", "", ""},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
    };
    for (const auto& c : cases) {
        String string = c.text;
        // In these rows a replacement was made exactly when the text changed. In aaaaa, aa matches
        // at 0 and 2, and the last a stays.
        EXPECT_EQ(string.replace(c.from, c.to), String(c.text) != c.result);
        expectText(string, c.result);
    }
}

} // namespace
} // namespace vek::test
