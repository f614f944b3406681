#pragma once

#include "vek_sequence.h"

namespace vek {

/// Distinct plain values, kept side by side in ascending order.
///
/// Pointers are ordered by address, integers as unsigned numbers (so -1 comes last) and anything else by its
/// `operator<`. An element may be changed in place as long as its order stays. A set starts with room for 4
/// elements and grows from n to 2n + 1. See `Sequence` for access, growth and failure.
template <typename T>
class Set : public Sequence<T> {
    VEK_ALLOCATED(Set)

public:
    Set() : Sequence<T>(Sequence<T>::initialCapacity, storageTag) {}
    explicit Set(NoStorage) {}

    /// A copy has the capacity of its source; an assignment grows only as far as the count needs.
    Set(const Set& other) : Sequence<T>(other, storageTag) {}
    Set(Set&&) noexcept = default;
    Set& operator=(const Set&) = default;
    Set& operator=(Set&&) noexcept = default;

    void swap(Set& other) noexcept { Sequence<T>::swap(other); }

    /// The index of `value`, or -1.
    int find(const T& value) const {
        const unsigned position = lowerBound(value);
        return holdsAt(position, value) ? static_cast<int>(position) : -1;
    }

    bool contains(const T& value) const { return find(value) >= 0; }

    /// False when the value was there already. Either way `index`, if given, receives its position.
    bool insert(T value, unsigned* index = nullptr) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Sets are often filled in ascending order, which needs no search.
        const unsigned position =
            m_count != 0 && Less()(m_data[m_count - 1], value) ? m_count : lowerBound(value);
        if (index)
            *index = position;
        if (holdsAt(position, value))
            return false;
        if (position == 0 && this->prependInFront(value))
            return true;
        if (!this->makeRoomFor(std::uint64_t{m_count} + 1))
            return false;
        std::copy_backward(m_data + position, this->end(), this->end() + 1);
        m_data[position] = value;
        ++m_count;
        return true;
    }

    /// False when the value was not there.
    bool remove(const T& value) {
        const int index = find(value);
        if (index >= 0)
            removeAt(static_cast<unsigned>(index));
        return index >= 0;
    }

    /// Removing the first element moves none of the others.
    void removeAt(unsigned index) {
        if (index == 0) {
            this->removeFirst();
            return;
        }
        std::copy(m_data + index + 1, this->end(), m_data + index);
        --m_count;
    }

    /// Union, in linear time. Of two equal values this set's is kept. `other` may be null.
    bool insertAll(const Set* other) {
        if (!other || other->isEmpty())
            return true;
        if (this->isEmpty())
            return this->copy(*other);
        if (!this->grow(2 * std::uint64_t{m_count} + other->m_count))
            return false;
        keepMergedRun(std::set_union(m_data, this->end(), other->begin(), other->end(), this->end(), Less()));
        return true;
    }

    /// Difference, in linear time. `other` may be null.
    bool removeAll(const Set* other) {
        if (!other || other->isEmpty() || this->isEmpty())
            return true;
        if (!this->grow(2 * std::uint64_t{m_count}))
            return false;
        keepMergedRun(
            std::set_difference(m_data, this->end(), other->begin(), other->end(), this->end(), Less()));
        return true;
    }

private:
    using Sequence<T>::m_count;
    using Sequence<T>::m_data;

    static constexpr const char* storageTag = "SetData";

    struct Less {
        bool operator()(const T& a, const T& b) const {
            if constexpr (std::is_pointer_v<T>)
                return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
            else if constexpr (std::is_integral_v<T>)
                return static_cast<std::make_unsigned_t<T>>(a) < static_cast<std::make_unsigned_t<T>>(b);
            else
                return a < b;
        }
    };

    /// Halves the range with a select rather than a branch, which addresses would mispredict half the time.
    unsigned lowerBound(const T& value) const {
        if (m_count == 0)
            return 0;
        unsigned first = 0;
        for (unsigned length = m_count; length > 1; length -= length / 2) {
            const unsigned middle = first + length / 2;
            first = Less()(m_data[middle], value) ? middle : first;
        }
        return first + Less()(m_data[first], value);
    }

    bool holdsAt(unsigned position, const T& value) const {
        return position < m_count && !Less()(value, m_data[position]);
    }

    /// Merges are written to the free room behind the elements; this moves the result to the front.
    void keepMergedRun(T* runEnd) {
        m_count = static_cast<unsigned>(std::copy(this->end(), runEnd, m_data) - m_data);
    }
};

} // namespace vek
