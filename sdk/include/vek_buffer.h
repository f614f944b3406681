#pragma once

#include "vek_memorymanager.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace vek {

/// A fixed number of plain values in one block that carries its own allocation type. Copies are deep.
template <typename T>
class Buffer {
    static_assert(std::is_trivially_destructible_v<T>);

public:
    Buffer() = default;

    /// `count` zeroed or default-constructed values; none if there is no memory for them.
    Buffer(unsigned count, const char* type) : m_type(type) {
        if (count != 0)
            m_data = static_cast<T*>(
                MemoryManager::allocate(std::uint64_t{count} * sizeof(T), __FILE__, __LINE__, type));
        m_count = m_data ? count : 0;
        std::uninitialized_value_construct_n(m_data, m_count);
    }

    Buffer(const Buffer& other) : Buffer(other.m_count, other.m_type) {
        std::copy_n(other.m_data, m_count, m_data);
    }
    Buffer(Buffer&& other) noexcept { swap(other); }
    Buffer& operator=(Buffer other) noexcept {
        swap(other);
        return *this;
    }
    ~Buffer() { MemoryManager::deallocate(m_data); }

    unsigned getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    /// Null when empty.
    T* getData() { return m_data; }
    const T* getData() const { return m_data; }

    T& operator[](unsigned index) { return m_data[index]; }
    const T& operator[](unsigned index) const { return m_data[index]; }

    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

private:
    void swap(Buffer& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_type, other.m_type);
    }

    T* m_data = nullptr;
    unsigned m_count = 0;
    const char* m_type = nullptr;
};

} // namespace vek
