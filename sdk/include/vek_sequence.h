#pragma once

#include "vek_memorymanager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace vek {

/// Asks for a container that takes no memory until its first element arrives.
inline constexpr struct NoStorage {
} noStorage;

/// What `Array` and `Set` have in common: elements side by side in one block from the `MemoryManager`.
///
/// Indices are not checked. Growth moves the elements, so pointers into the block do not survive it; nor do
/// pointers to the first element survive its removal. An operation that cannot get the memory it needs
/// returns false and leaves the elements as they were.
/// Sequences convert to `std::span`.
template <typename T>
class Sequence {
public:
    unsigned getCount() const { return m_count; }
    unsigned getCapacity() const { return m_front + m_capacity; }
    bool isEmpty() const { return m_count == 0; }

    T& operator[](unsigned index) { return m_data[index]; }
    const T& operator[](unsigned index) const { return m_data[index]; }
    T& getLast() { return m_data[m_count - 1]; }
    const T& getLast() const { return m_data[m_count - 1]; }
    T* getData() { return m_data; }
    const T* getData() const { return m_data; }

    T* begin() { return m_data; }
    const T* begin() const { return m_data; }
    T* end() { return m_data + m_count; }
    const T* end() const { return m_data + m_count; }

    /// Removes the last element and returns it.
    T removeLast() {
        T last = std::move(getLast());
        truncate(m_count - 1);
        return last;
    }

    /// Keeps only the first `count` elements, of which there must be that many.
    void truncate(unsigned count) {
        std::destroy(m_data + count, end());
        m_count = count;
        if (count == 0)
            closeFront();
    }

    /// Removes the elements that `predicate` accepts, in one pass that keeps the order of the others.
    template <typename Predicate>
    void removeIf(Predicate predicate) {
        truncate(static_cast<unsigned>(std::remove_if(begin(), end(), predicate) - begin()));
    }

    /// Removes all elements and keeps the storage.
    void clear() { truncate(0); }

    /// Raises the capacity to `capacity` if it is lower.
    bool grow(std::uint64_t capacity) { return makeRoom(capacity, capacity); }

    /// Cuts the storage to the count; an empty sequence frees it.
    void shrink() {
        if (m_count == 0) {
            MemoryManager::deallocate(std::exchange(m_data, nullptr));
            m_capacity = 0;
        } else if (m_count < getCapacity()) {
            setCapacity(m_count);
        }
    }

protected:
    static constexpr unsigned initialCapacity = 4;

    Sequence() = default;

    Sequence(unsigned capacity, const char* tag) {
        if (capacity > 0)
            adopt(MemoryManager::allocate(bytesFor(capacity), __FILE__, __LINE__, tag), capacity);
    }

    Sequence(const Sequence& other, const char* tag) : Sequence(other.getCapacity(), tag) { copy(other); }
    Sequence(Sequence&& other) noexcept { swap(other); }

    Sequence& operator=(const Sequence& other) {
        if (this != &other)
            copy(other);
        return *this;
    }

    Sequence& operator=(Sequence&& other) noexcept {
        Sequence(std::move(other)).swap(*this);
        return *this;
    }

    ~Sequence() {
        clear();
        MemoryManager::deallocate(m_data);
    }

    void swap(Sequence& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_front, other.m_front);
    }

    bool copy(std::span<const T> values) {
        if (!grow(values.size()))
            return false;
        clear();
        std::uninitialized_copy(values.begin(), values.end(), m_data);
        m_count = static_cast<unsigned>(values.size());
        return true;
    }

    /// Makes room for `count` elements, at least doubling the capacity if it has to grow at all.
    bool makeRoomFor(std::uint64_t count) {
        return makeRoom(count, std::max(count, 2 * std::uint64_t{getCapacity()} + 1));
    }

    /// Drops the first element without moving the others: the slot becomes room at the front. Removing the
    /// elements one by one from the front thus costs linear time in all.
    void removeFirst() {
        static_assert(std::is_trivially_copyable_v<T>);
        ++m_data;
        ++m_front;
        --m_capacity;
        if (--m_count == 0)
            closeFront();
    }

    /// Takes a slot of the room at the front for a new first element, if there is any.
    bool prependInFront(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_front == 0)
            return false;
        *--m_data = value;
        --m_front;
        ++m_capacity;
        ++m_count;
        return true;
    }

    T* m_data = nullptr; ///< The first element, `m_front` slots after the start of the block.
    unsigned m_count = 0;
    unsigned m_capacity = 0; ///< The slots from `m_data` to the end of the block.
    unsigned m_front = 0;

private:
    static std::uint64_t bytesFor(unsigned capacity) { return std::uint64_t{capacity} * sizeof(T); }

    /// Makes room for `count` elements: first in the room at the front, then in a block of `newCapacity`.
    bool makeRoom(std::uint64_t count, std::uint64_t newCapacity) {
        if (count <= m_capacity)
            return true;
        if (count <= getCapacity()) {
            closeFront();
            return true;
        }
        return setCapacity(newCapacity);
    }

    /// Moves the elements to the start of the block, which only plain values leave room before.
    void closeFront() {
        if (m_front == 0)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            T* const start = m_data - m_front;
            std::copy(m_data, end(), start);
            m_data = start;
            m_capacity += std::exchange(m_front, 0);
        }
    }

    [[gnu::noinline]] bool setCapacity(std::uint64_t requested) {
        if (requested > std::numeric_limits<unsigned>::max())
            return false;
        closeFront();
        const auto capacity = static_cast<unsigned>(requested);
        if constexpr (std::is_trivially_copyable_v<T>) {
            return adopt(MemoryManager::reallocate(m_data, bytesFor(capacity)), capacity);
        } else {
            void* block = MemoryManager::reallocate(nullptr, bytesFor(capacity));
            if (block) {
                std::uninitialized_move(begin(), end(), static_cast<T*>(block));
                std::destroy(begin(), end());
                MemoryManager::deallocate(m_data);
            }
            return adopt(block, capacity);
        }
    }

    /// Spare slots of plain values are default-constructed. Those of a type that owns something stay raw.
    bool adopt(void* block, unsigned capacity) {
        if (!block)
            return false;
        m_data = static_cast<T*>(block);
        if constexpr (std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>) {
            if (capacity > m_capacity)
                std::uninitialized_default_construct(m_data + m_capacity, m_data + capacity);
        }
        m_capacity = capacity;
        return true;
    }
};

} // namespace vek
