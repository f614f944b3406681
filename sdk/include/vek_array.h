#pragma once

#include "vek_sequence.h"

#include <initializer_list>

namespace vek {

/// A growable array of any movable type. It starts with room for 4 elements and grows from n to 2n + 1.
/// It owns its elements, but not what they point to. See `Sequence` for access, growth and failure.
template <typename T>
class Array : public Sequence<T> {
    VEK_ALLOCATED(Array)

public:
    Array() { this->grow(Sequence<T>::initialCapacity); }
    explicit Array(NoStorage) {}
    Array(std::initializer_list<T> values) { assign(values); }

    /// A copy has the capacity of its source; an assignment grows only as far as the count needs.
    Array(const Array& other) : Sequence<T>(other, "ArrayData") {}
    Array(Array&&) noexcept = default;
    Array& operator=(const Array&) = default;
    Array& operator=(Array&&) noexcept = default;

    void swap(Array& other) noexcept { Sequence<T>::swap(other); }

    /// Replaces the elements by copies of `values`, which must lie outside this array.
    bool assign(std::span<const T> values) { return this->copy(values); }

    /// `value` may be an element of this array. `index`, if given, receives the new element's position.
    bool append(const T& value, unsigned* index = nullptr) { return place(value, index); }
    bool append(T&& value, unsigned* index = nullptr) { return place(std::move(value), index); }

    /// Appends copies of `values`, which must lie outside this array.
    bool appendAll(std::span<const T> values) {
        if (!this->makeRoomFor(std::uint64_t{m_count} + values.size()))
            return false;
        std::uninitialized_copy(values.begin(), values.end(), this->end());
        m_count += static_cast<unsigned>(values.size());
        return true;
    }

    /// Sets the count. New elements are copies of `value`.
    bool resize(unsigned count, T value = T()) {
        if (count <= m_count) {
            this->truncate(count);
            return true;
        }
        if (!this->makeRoomFor(count))
            return false;
        std::uninitialized_fill(this->end(), m_data + count, value);
        m_count = count;
        return true;
    }

    /// Sets the count of an array of plain values. New elements hold whatever their slots last held.
    bool resizeForOverwrite(unsigned count) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!this->makeRoomFor(count))
            return false;
        m_count = count;
        return true;
    }

    /// The index of the first element equal to `value`, or -1.
    int find(const T& value) const {
        const T* found = std::find(this->begin(), this->end(), value);
        return found == this->end() ? -1 : static_cast<int>(found - m_data);
    }

    bool contains(const T& value) const { return find(value) >= 0; }

    /// The last element moves into the gap.
    void removeAt(unsigned index) {
        if (index + 1 != m_count)
            m_data[index] = std::move(this->getLast());
        this->truncate(m_count - 1);
    }

    /// Removes every element equal to `value` as `removeAt` does. False when there was none.
    bool remove(T value) {
        const unsigned countBefore = m_count;
        for (unsigned index = 0; index < m_count;) {
            if (m_data[index] == value)
                removeAt(index);
            else
                ++index;
        }
        return m_count != countBefore;
    }

private:
    using Sequence<T>::m_capacity;
    using Sequence<T>::m_count;
    using Sequence<T>::m_data;

    template <typename Value>
    bool place(Value&& value, unsigned* index) {
        const unsigned position = m_count;
        if (index)
            *index = position;
        if (position == m_capacity) [[unlikely]]
            return growAndPlace(std::forward<Value>(value));
        std::construct_at(m_data + position, std::forward<Value>(value));
        m_count = position + 1;
        return true;
    }

    /// Takes its own copy, since the caller's may lie in the block that is about to move.
    [[gnu::noinline]] bool growAndPlace(T value) {
        if (!this->makeRoomFor(std::uint64_t{m_count} + 1))
            return false;
        std::construct_at(m_data + m_count++, std::move(value));
        return true;
    }
};

} // namespace vek
