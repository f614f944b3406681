#pragma once

#include "vek_sweepandprune.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace vek::SweepAndPrune {

struct AllocationFunctions {
    AllocateFunction allocate = nullptr;
    ReleaseFunction release = nullptr;
    ReallocateFunction reallocate = nullptr;
};

extern AllocationFunctions s_memory;

/// A growing array of plain storage: records are moved byte by byte, and neither constructed nor destroyed.
template <typename Record>
class RecordArray {
public:
    RecordArray() = default;
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    ~RecordArray() { s_memory.release(m_records); }

    int getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    Record& operator[](int index) const { return m_records[index]; }
    Record* begin() const { return m_records; }
    Record* end() const { return m_records + m_count; }

    void clear() { m_count = 0; }

    void resize(int count) {
        if (count > m_capacity) [[unlikely]] {
            m_capacity = static_cast<int>(std::bit_ceil(static_cast<unsigned>(count)));
            m_records = static_cast<Record*>(s_memory.reallocate(m_records, sizeFor(m_capacity)));
        }
        m_count = count;
    }

    int append(Record record) {
        resize(m_count + 1);
        m_records[m_count - 1] = record;
        return m_count - 1;
    }

    void swap(RecordArray& other) {
        std::swap(m_records, other.m_records);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
    }

private:
    static constexpr int startCapacity = 32;

    static std::uint64_t sizeFor(int capacity) {
        return static_cast<std::uint64_t>(capacity) * sizeof(Record);
    }

    Record* m_records = static_cast<Record*>(s_memory.allocate(sizeFor(startCapacity)));
    int m_capacity = startCapacity;
    int m_count = 0;
};

/// Object ids in ascending order.
class IdSet {
public:
    int getCount() const { return m_ids.getCount(); }
    int operator[](int index) const { return m_ids[index]; }
    const int* begin() const { return m_ids.begin(); }
    const int* end() const { return m_ids.end(); }

    bool contains(int id) const { return std::binary_search(begin(), end(), id); }

    /// False if the id was there already.
    bool insert(int id) {
        const int place = findPlace(id);
        if (place < getCount() && m_ids[place] == id)
            return false;
        m_ids.resize(getCount() + 1);
        std::copy_backward(m_ids.begin() + place, m_ids.end() - 1, m_ids.end());
        m_ids[place] = id;
        return true;
    }

    /// False if the id was not there.
    bool remove(int id) {
        const int place = findPlace(id);
        if (place == getCount() || m_ids[place] != id)
            return false;
        std::copy(m_ids.begin() + place + 1, m_ids.end(), m_ids.begin() + place);
        m_ids.resize(getCount() - 1);
        return true;
    }

private:
    int findPlace(int id) const { return static_cast<int>(std::lower_bound(begin(), end(), id) - begin()); }

    RecordArray<int> m_ids;
};

/// Knows which slots of a pool are in use, and hands out the lowest free one.
class SlotBitmap {
public:
    static constexpr int slotsPerMask = 32;

    int getUsedCount() const { return m_usedCount; }

    bool isUsed(int slot) const {
        return slot >= 0 && slot / slotsPerMask < m_masks.getCount() &&
               (m_masks[slot / slotsPerMask] & bitOf(slot)) != 0;
    }

    int take() {
        while (m_firstOpenMask < m_masks.getCount() && m_masks[m_firstOpenMask] == fullMask)
            ++m_firstOpenMask;
        if (m_firstOpenMask == m_masks.getCount())
            m_masks.append(0);

        const int slot = m_firstOpenMask * slotsPerMask + std::countr_one(m_masks[m_firstOpenMask]);
        m_masks[m_firstOpenMask] |= bitOf(slot);
        ++m_usedCount;
        return slot;
    }

    void release(int slot) {
        m_masks[slot / slotsPerMask] &= ~bitOf(slot);
        m_firstOpenMask = std::min(m_firstOpenMask, slot / slotsPerMask);
        --m_usedCount;
    }

    /// Calls `visit(slot)` for the used slots in ascending order.
    template <typename Visit>
    void forEachUsed(Visit visit) const {
        for (int index = 0; index < m_masks.getCount(); ++index)
            for (std::uint32_t mask = m_masks[index]; mask != 0; mask &= mask - 1)
                visit(index * slotsPerMask + std::countr_zero(mask));
    }

private:
    static constexpr std::uint32_t fullMask = 0xFFFFFFFF;

    static std::uint32_t bitOf(int slot) { return 1u << (slot % slotsPerMask); }

    RecordArray<std::uint32_t> m_masks;
    int m_firstOpenMask = 0; ///< All masks before this one are full.
    int m_usedCount = 0;
};

} // namespace vek::SweepAndPrune
