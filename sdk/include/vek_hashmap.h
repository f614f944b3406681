#pragma once

#include "vek_memorymanager.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace vek {

/// Maps keys to values of any movable type, by open addressing with double hashing.
///
/// Keys are pointers, integers, enumerations, or classes such as `String` that have `==` and a
/// `getHashCode()`. The map starts with 8 slots and stays at most half full. An insertion may move all
/// entries; a removal moves none, so it is safe during a pass. The order of a pass means nothing.
template <typename Key, typename Value>
class HashMap {
    VEK_ALLOCATED(HashMap)

public:
    struct Entry {
        Key key; ///< Must not be changed.
        Value value;
    };

private:
    enum class State : std::uint8_t { Empty, Used, Deleted };

    struct Slot {
        Slot() {}
        ~Slot() {
            if (state == State::Used)
                entry.~Entry();
        }

        State state = State::Empty;
        union {
            Entry entry;
        };
    };

public:
    template <typename Reference>
    class Iterator {
    public:
        Iterator(Slot* slot, Slot* end) : m_slot(slot), m_end(end) {
            while (m_slot != m_end && m_slot->state != State::Used)
                ++m_slot;
        }

        Reference operator*() const { return m_slot->entry; }
        Iterator& operator++() { return *this = Iterator(m_slot + 1, m_end); }
        bool operator==(const Iterator&) const = default;

    private:
        Slot* m_slot;
        Slot* m_end;
    };

    HashMap() { rebuild(initialCapacity); }

    HashMap(const HashMap& other) {
        if (other.m_slots && rebuild(other.m_capacity))
            for (const Entry& entry : other)
                store(Entry(entry));
    }

    HashMap(HashMap&& other) noexcept { swap(other); }

    HashMap& operator=(HashMap other) noexcept {
        swap(other);
        return *this;
    }

    virtual ~HashMap() {
        std::destroy_n(m_slots, m_capacity);
        MemoryManager::deallocate(m_slots);
    }

    void swap(HashMap& other) noexcept {
        std::swap(m_slots, other.m_slots);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
        std::swap(m_deletedCount, other.m_deletedCount);
    }

    unsigned getCount() const { return m_count; }
    unsigned getCapacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }

    Iterator<Entry&> begin() { return {m_slots, m_slots + m_capacity}; }
    Iterator<Entry&> end() { return {m_slots + m_capacity, m_slots + m_capacity}; }
    Iterator<const Entry&> begin() const { return {m_slots, m_slots + m_capacity}; }
    Iterator<const Entry&> end() const { return {m_slots + m_capacity, m_slots + m_capacity}; }

    /// The value of `key`, or null.
    Value* find(const Key& key) {
        Slot* slot = slotOf(key);
        return slot ? &slot->entry.value : nullptr;
    }
    const Value* find(const Key& key) const { return const_cast<HashMap*>(this)->find(key); }

    /// A copy of the value of `key`, or `fallback`.
    Value get(const Key& key, Value fallback = Value()) const {
        const Value* value = find(key);
        return value ? *value : fallback;
    }

    bool contains(const Key& key) const { return slotOf(key) != nullptr; }

    /// False, with nothing stored, when the key was there already or when memory ran out.
    bool insert(Key key, Value value) {
        if (!rehash() || contains(key))
            return false;
        store({std::move(key), std::move(value)});
        return true;
    }

    /// Inserts the key or replaces its value. False when memory ran out.
    bool set(Key key, Value value) {
        Value* stored = find(key);
        if (!stored)
            return insert(std::move(key), std::move(value));
        *stored = std::move(value);
        return true;
    }

    /// False when the key was not there.
    bool remove(const Key& key) {
        Slot* slot = slotOf(key);
        if (!slot)
            return false;
        slot->state = State::Deleted;
        --m_count;
        ++m_deletedCount;
        slot->entry.~Entry();
        return true;
    }

    /// Removes all entries and keeps the slots.
    void clear() {
        if (m_count + m_deletedCount == 0)
            return;
        std::destroy_n(m_slots, m_capacity);
        std::uninitialized_default_construct_n(m_slots, m_capacity);
        m_count = m_deletedCount = 0;
    }

    /// Frees the slots of an empty map.
    void shrink() {
        if (isEmpty())
            HashMap released(std::move(*this));
    }

    /// Makes room for one more entry, as `insert` does. False when memory ran out.
    bool rehash() {
        if (m_count + m_deletedCount < m_capacity / 2) [[likely]]
            return true;
        if (!m_slots)
            return rebuild(initialCapacity);
        // Sweeping out only a few deleted marks would leave the map to do it all again a moment later.
        const bool crowded = m_count >= m_capacity / 2 - m_capacity / 16;
        return rebuild(crowded ? 2 * m_capacity : m_capacity);
    }

private:
    static constexpr unsigned initialCapacity = 8;

    /// The slots that a key may occupy. The step is odd and the capacity a power of two, so all are visited.
    struct Probe {
        void advance() { index = (index + step) & mask; }

        unsigned index, step, mask;
    };

    static unsigned hash(const Key& key) {
        std::uint64_t bits;
        if constexpr (std::is_pointer_v<Key>)
            bits = reinterpret_cast<std::uintptr_t>(key);
        else if constexpr (std::is_class_v<Key>)
            bits = key.getHashCode();
        else
            bits = static_cast<std::uint64_t>(key);
        // Addresses and packed index pairs differ in few bits, which a multiplication spreads over the rest.
        constexpr std::uint64_t goldenRatio = 0x9E3779B97F4A7C15;
        return static_cast<unsigned>((bits ^ (bits >> 32)) * goldenRatio >> 32);
    }

    Probe probeFor(const Key& key) const {
        const unsigned code = hash(key);
        return {code & (m_capacity - 1), 2 * code + 1, m_capacity - 1};
    }

    Slot* slotOf(const Key& key) const {
        if (m_count == 0)
            return nullptr;
        for (Probe probe = probeFor(key); m_slots[probe.index].state != State::Empty; probe.advance()) {
            Slot& slot = m_slots[probe.index];
            if (slot.state == State::Used && slot.entry.key == key)
                return &slot;
        }
        return nullptr;
    }

    void store(Entry&& entry) {
        Probe probe = probeFor(entry.key);
        while (m_slots[probe.index].state == State::Used)
            probe.advance();
        Slot& slot = m_slots[probe.index];
        if (slot.state == State::Deleted)
            --m_deletedCount;
        std::construct_at(&slot.entry, std::move(entry));
        slot.state = State::Used;
        ++m_count;
    }

    [[gnu::noinline]] bool rebuild(unsigned capacity) {
        void* block = MemoryManager::allocate(std::uint64_t{capacity} * sizeof(Slot), __FILE__, __LINE__,
                                              "HashMapData");
        if (!block)
            return false;
        HashMap old(std::move(*this));
        m_slots = static_cast<Slot*>(block);
        m_capacity = capacity;
        std::uninitialized_default_construct_n(m_slots, m_capacity);
        for (Entry& entry : old)
            store(std::move(entry));
        return true;
    }

    Slot* m_slots = nullptr;
    unsigned m_capacity = 0;
    unsigned m_count = 0;
    unsigned m_deletedCount = 0;
};

} // namespace vek
