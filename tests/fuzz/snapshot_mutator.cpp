// A snapshot whose bytes have shifted is refused at once, so most changes overwrite one word in place.

#include "support/bytes.h"

#include <bit>
#include <limits>
#include <random>
#include <span>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Limits = std::numeric_limits<float>;

// Only values without a minus sign are listed, since replaceReal negates half of its picks.
constexpr float reals[] = {0,
                           1,
                           0.5f,
                           2,
                           100,
                           1e-7f,
                           1e-20f,
                           1e9f,
                           1e19f,
                           Limits::denorm_min(),
                           Limits::max(),
                           Limits::infinity(),
                           Limits::quiet_NaN()};
constexpr std::size_t wordSize = 4;
// The word at this offset holds the position of the table of contents, whose first entry lies one
// word further on.
constexpr std::size_t tocPositionOffset = 10;

// Changes a snapshot in place and never its length. The constructor finds the entries of the table
// of contents, from which the changes take identifiers and positions.
class Mutator {
public:
    Mutator(std::span<std::uint8_t> bytes, unsigned seed) : m_bytes(bytes), m_random(seed) {
        // An entry has five words, the second of which is the length of a name. If that is not 0,
        // the name and one more byte follow. An entry at 100 with a name of 3 bytes puts the next
        // one at 100 + 20 + 4 = 124. The walk ends when five words no longer fit, so a wild length
        // just ends it.
        for (std::size_t entry = wordAt(tocPositionOffset) + wordSize;
             entry + 5 * wordSize <= bytes.size();) {
            m_entries.push_back(entry);
            const std::size_t nameLength = wordAt(entry + wordSize);
            entry += 5 * wordSize + (nameLength > 0 ? nameLength + 1 : 0);
        }
    }

    std::uint32_t below(std::size_t limit) { return static_cast<std::uint32_t>(m_random() % limit); }
    // With fewer than two entries there is nothing to redirect or reorder, and m_entries.front()
    // might not exist. The entry point checks this before it runs any change.
    bool hasEntries() const { return m_entries.size() > 1; }

    void replaceReal() {
        // Words are not aligned, so they are recognised by their looks.
        const bool zerosToo = below(4) == 0;
        // The bits of 1.0f pass this test, while a small integer such as 5 reads as a tiny float
        // and fails. Zero could be either, so it is accepted in one case of four.
        const std::size_t position = findWord([=](std::uint32_t word) {
            const float magnitude = std::abs(std::bit_cast<float>(word));
            return (magnitude > 1e-3f && magnitude < 1e4f) || (zerosToo && word == 0);
        });
        const float real = reals[below(std::size(reals))];
        setWord(position, std::bit_cast<std::uint32_t>(below(2) ? real : -real));
    }

    /// A count, an index or a flag.
    void replaceInteger() {
        // Zeros are common, so half of the time they are left out. The new value is 0 to 9, or one
        // of the two largest unsigned numbers, as below(12) - 2 wraps around for 0 and 1.
        const std::uint32_t least = below(2);
        setWord(findWord([=](std::uint32_t word) { return word >= least && word < 256; }), below(12) - 2);
    }

    /// The classes of a module share the thousands of their ids.
    void replaceClass() {
        const std::size_t position = findWord([](std::uint32_t word) { return word > 1000 && word < 9000; });
        // Keeps the thousands and draws the rest anew: 3012 becomes something from 3000 to 3019,
        // or up to 3079.
        setWord(position, wordAt(position) / 1000 * 1000 + below(below(2) ? 20 : 80));
    }

    /// Makes a reference, or a null, mean another record.
    void redirectReference() {
        // The first word of an entry is the identifier of its record. In one case of four a null
        // is looked for instead.
        const std::uint32_t from = below(4) ? wordAt(anyEntry()) : 0;
        const std::size_t position = findWord([=](std::uint32_t word) { return word == from; });
        // Writes a null in one case of eight. If a name seems to follow, its first byte is then
        // spoiled, but only ahead of the table, so that the names in the entries stay as they are.
        setWord(position, below(8) ? wordAt(anyEntry()) : 0);
        // A name would be preferred to the identifier.
        if (wordAt(position + wordSize) > 0 && position + 2 * wordSize < m_entries.front())
            m_bytes[position + 2 * wordSize] = '?';
    }

    /// The table of contents gives the order of reading.
    void reorderRecords() {
        const auto at = [this](std::size_t position) { return m_bytes.data() + position; };
        // Both turning points are starts of entries, so no entry is cut there: A B C turned at C
        // gives C A B. Whatever lies behind the last entry moves along with it.
        std::rotate(at(m_entries.front()), at(anyEntry()), at(m_bytes.size()));
    }

private:
    std::size_t anyEntry() { return m_entries[below(m_entries.size())]; }

    // Reads the highest byte first. Near the end it uses just the bytes that are there, so callers
    // may ask for any position.
    std::uint32_t wordAt(std::size_t position) const {
        std::uint32_t word = 0;
        for (std::size_t i = position; i < std::min(position + wordSize, m_bytes.size()); ++i)
            word = word << 8 | m_bytes[i];
        return word;
    }

    // All four bytes must lie within the data, which holds for every position from findWord.
    void setWord(std::size_t position, std::uint32_t word) {
        std::copy_n(vek::test::bigEndian(word).data(), wordSize, &m_bytes[position]);
    }

    /// The position of a random word that matches, or of any word if those are rare.
    template <typename Predicate>
    std::size_t findWord(Predicate matches) {
        std::size_t position = 0;
        // Gives up after as many tries as there are bytes and keeps the last position, so the
        // caller always has a word to overwrite. The data must have at least four bytes, which two
        // entries guarantee.
        for (std::size_t attempt = 0; attempt < m_bytes.size(); ++attempt) {
            position = below(m_bytes.size() - wordSize + 1);
            if (matches(wordAt(position)))
                break;
        }
        return position;
    }

    std::span<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_entries;
    std::minstd_rand m_random;
};

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    constexpr void (Mutator::*changes[])() = {&Mutator::replaceReal,       &Mutator::replaceReal,
                                              &Mutator::replaceReal,       &Mutator::replaceInteger,
                                              &Mutator::replaceClass,      &Mutator::redirectReference,
                                              &Mutator::redirectReference, &Mutator::reorderRecords};
    // Constructed before anything is known about the data, so the walk over the table has to cope
    // with any bytes.
    Mutator mutator({data, size}, seed);
    const std::size_t choice = mutator.below(std::size(changes) + 1);
    // The ninth choice, and any data without a usable table, goes to libFuzzer's own mutation.
    if (!mutator.hasEntries() || choice == std::size(changes))
        return LLVMFuzzerMutate(data, size, maxSize);
    (mutator.*changes[choice])();
    return size;
}
