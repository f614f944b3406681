// Random bytes seldom leave a scene well formed, so most changes are to one number, name or line.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// Supplied by libFuzzer: its general mutation, used here for a share of the inputs.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr const char* numbers[] = {"0",     "-0",        "1",         "-1",        "2",     "3",     "0.5",
                                   "-0.5",  "0.01",      "1e-7",      "1e-20",     "1e-40", "255",   "65536",
                                   "1e4",   "1e9",       "-1e9",      "1e19",      "3e38",  "-3e38", "1e99",
                                   "-1e99", "1.5707964", "3.1415927", "4294967295"};

// Edits the caller's string in place. Each change picks a range and passes it to replace, which
// ignores a range that starts at 0; that is how a failed search ends without harm.
class Mutator {
public:
    // The same seed gives the same change, so a run can be repeated.
    Mutator(std::string& text, unsigned seed) : m_text(text), m_random(seed) {}

    // The limit must not be 0, which is why no change is run on an empty text.
    std::size_t below(std::size_t limit) { return m_random() % limit; }

    void replaceNumber() {
        // Takes the first digit at or behind a random place. If there is none, around turns the
        // result into an empty range.
        const std::size_t digit = m_text.find_first_of("0123456789", below(m_text.size()));
        // In corner="1 1 1" the spaces and quotes are delimiters, so just one of the three numbers
        // is replaced.
        replace(around(digit, "\"> \n", "\"< \n"), numbers[below(std::size(numbers))]);
    }

    /// Gives an attribute the value of another, which is how names come to mean the wrong item.
    void copyValue() { replace(anyValue(), textOf(anyValue())); }

    // The range of length 0 turns the replacement into an insertion in front of a line.
    void copyLine() { replace({anyLine().start, 0}, textOf(anyLine()) + '\n'); }
    void removeLine() { replace(anyLine(), ""); }

private:
    struct Range {
        std::size_t start = 0;
        std::size_t length = 0;
    };

    /// What lies between the nearest delimiters before and behind `position`.
    Range around(std::size_t position, const char* opening, const char* closing) const {
        if (position >= m_text.size())
            return {};
        // Without a delimiter in front, the search gives npos, and adding 1 wraps it to 0, the
        // start that replace ignores. The first line is therefore never changed.
        const std::size_t start = m_text.find_last_of(opening, position) + 1;
        return {start, std::min(m_text.find_first_of(closing, start), m_text.size()) - start};
    }

    Range anyValue() {
        const std::size_t equals = m_text.find("=\"", below(m_text.size()));
        // The position equals + 1 is that of the opening quote, so the range begins right behind
        // it.
        return equals == m_text.npos ? Range() : around(equals + 1, "\"", "\"");
    }
    Range anyLine() { return around(below(m_text.size()), "\n", "\n"); }

    std::string textOf(Range range) const { return m_text.substr(range.start, range.length); }
    void replace(Range range, std::string_view text) {
        if (range.start > 0)
            m_text.replace(range.start, range.length, text);
    }

    std::string& m_text;
    std::minstd_rand m_random;
};

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    // Numbers take four of the eight equally likely choices, counting the one beyond the table
    // that goes to libFuzzer.
    constexpr void (Mutator::*changes[])() = {
        &Mutator::replaceNumber, &Mutator::replaceNumber, &Mutator::replaceNumber, &Mutator::replaceNumber,
        &Mutator::copyValue,     &Mutator::copyLine,      &Mutator::removeLine};
    std::string text(data, data + size);
    Mutator mutator(text, seed);
    const std::size_t choice = mutator.below(std::size(changes) + 1);
    if (text.empty() || choice == std::size(changes))
        return LLVMFuzzerMutate(data, size, maxSize);
    (mutator.*changes[choice])();
    // Cuts the text at maxSize if the change made it too long, and returns the length that was
    // written.
    return text.copy(reinterpret_cast<char*>(data), maxSize);
}
