#pragma once

#include "vek_memorymanager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace vek {

/// Plain values, first in, first out, in a circular buffer that starts with room for 4 and doubles when full.
/// An operation that cannot get the memory it needs returns false and changes nothing.
template <typename T>
class Queue {
    VEK_ALLOCATED(Queue)

public:
    /// Runs from the oldest element to the newest.
    class Iterator {
    public:
        Iterator(const Queue& queue, unsigned index) : m_queue(&queue), m_index(index) {}

        const T& operator*() const { return (*m_queue)[m_index]; }
        Iterator& operator++() { return *this = Iterator(*m_queue, m_index + 1); }
        bool operator==(const Iterator&) const = default;

    private:
        const Queue* m_queue;
        unsigned m_index;
    };

    Queue() { grow(initialCapacity); }

    Queue(const Queue& other) {
        if (grow(other.m_capacity)) {
            m_head = other.m_head;
            for (const T& value : other)
                push(value);
        }
    }

    Queue(Queue&& other) noexcept { swap(other); }

    Queue& operator=(Queue other) noexcept {
        swap(other);
        return *this;
    }

    ~Queue() { MemoryManager::deallocate(m_data); }

    void swap(Queue& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
        std::swap(m_head, other.m_head);
    }

    unsigned getCount() const { return m_count; }
    unsigned getCapacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }

    /// Element 0 is the oldest.
    const T& operator[](unsigned index) const { return m_data[slotOf(index)]; }
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, m_count}; }

    bool contains(const T& value) const {
        for (const T& candidate : *this)
            if (candidate == value)
                return true;
        return false;
    }

    bool push(T value) {
        if (m_count == m_capacity && !grow(2 * std::uint64_t{std::max(m_capacity, 1u)})) [[unlikely]]
            return false;
        m_data[slotOf(m_count++)] = value;
        return true;
    }

    /// Removes the oldest element, which must exist, and returns it.
    T pop() {
        --m_count;
        return m_data[std::exchange(m_head, slotOf(1))];
    }

    void clear() { m_count = m_head = 0; }

    /// Raises the capacity to `capacity` if it is lower.
    [[gnu::noinline]] bool grow(std::uint64_t capacity) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (capacity <= m_capacity)
            return true;
        if (capacity > std::numeric_limits<unsigned>::max())
            return false;
        T* data =
            static_cast<T*>(MemoryManager::allocate(capacity * sizeof(T), __FILE__, __LINE__, "QueueData"));
        if (!data)
            return false;
        for (unsigned index = 0; index < m_count; ++index)
            data[index] = (*this)[index];
        MemoryManager::deallocate(std::exchange(m_data, data));
        m_capacity = static_cast<unsigned>(capacity);
        m_head = 0;
        return true;
    }

private:
    static constexpr unsigned initialCapacity = 4;

    unsigned slotOf(unsigned index) const {
        const unsigned untilWrap = m_capacity - m_head;
        return index < untilWrap ? m_head + index : index - untilWrap;
    }

    T* m_data = nullptr;
    unsigned m_capacity = 0;
    unsigned m_count = 0;
    unsigned m_head = 0;
};

} // namespace vek
