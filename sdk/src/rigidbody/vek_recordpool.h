#pragma once

#include "vek_memorymanager.h"
#include "vek_prefetch.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace vek {

inline constexpr const char* solverBodyTag = "Harvane/SolverBody";
inline constexpr const char* solverRowTag = "Harvane/SolverConstraint";

/// An array of plain records that is refilled in every step. Unlike an `Array` it starts on a cache line,
/// whatever the host's allocator returns.
template <typename Record>
class RecordPool {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    explicit RecordPool(const char* tag) : m_tag(tag) { grow(initialCapacity); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool() { MemoryManager::deallocate(m_block); }

    unsigned getCount() const { return m_count; }
    Record& operator[](unsigned index) { return m_records[index]; }
    const Record& operator[](unsigned index) const { return m_records[index]; }
    Record* begin() { return m_records; }
    Record* end() { return m_records + m_count; }
    const Record* begin() const { return m_records; }
    const Record* end() const { return m_records + m_count; }

    void clear() { m_count = 0; }

    /// Empties the pool and makes room for `count` records, in one allocation at most.
    void clearFor(unsigned count) {
        clear();
        reserve(count);
    }

    /// Makes room for `count` records in all, keeping those that the pool holds.
    void reserve(unsigned count) {
        if (count > m_capacity)
            grow(std::bit_ceil(count));
    }

    void assign(unsigned count, const Record& record) {
        clearFor(count);
        m_count = count;
        std::fill(begin(), end(), record);
    }

    /// A record that the caller fills. The others may move.
    Record& append() {
        if (m_count == m_capacity) [[unlikely]]
            grow(2 * m_capacity);
        return m_records[m_count++];
    }

private:
    static constexpr unsigned initialCapacity = 64;

    [[gnu::noinline]] void grow(unsigned capacity) {
        const std::uint64_t size = std::uint64_t{capacity} * sizeof(Record);
        void* const block = MemoryManager::allocate(size + cacheLine, __FILE__, __LINE__, m_tag);

        void* records = block;
        auto space = static_cast<std::size_t>(size + cacheLine);
        std::align(cacheLine, static_cast<std::size_t>(size), records, space);
        if (m_count > 0)
            std::memcpy(records, m_records, m_count * sizeof(Record));

        MemoryManager::deallocate(m_block);
        m_block = block;
        m_records = static_cast<Record*>(records);
        m_capacity = capacity;
    }

    Record* m_records = nullptr;
    unsigned m_count = 0;
    unsigned m_capacity = 0;
    void* m_block = nullptr;
    const char* m_tag;
};

} // namespace vek
