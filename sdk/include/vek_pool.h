#pragma once

#include "vek_array.h"

namespace vek {

/// Spare objects for reuse; the last one given back is the first one taken.
/// The pool never deletes its spares. Its owner does: `while (!pool.isEmpty()) delete pool.take();`
template <typename T>
class Pool {
    VEK_ALLOCATED(Pool)

public:
    Pool() = default;
    Pool(Pool&&) noexcept = default;
    Pool& operator=(Pool&&) noexcept = default;

    void swap(Pool& other) noexcept { m_spares.swap(other.m_spares); }

    /// A spare, in the state in which it was given back, or else a new object.
    T* take() { return m_spares.isEmpty() ? VEK_NEW T() : m_spares.removeLast(); }

    /// False when there is no memory to keep the object, which then stays the caller's.
    bool give(T* object) { return m_spares.append(object); }

    unsigned getCount() const { return m_spares.getCount(); }
    bool isEmpty() const { return m_spares.isEmpty(); }
    T* operator[](unsigned index) const { return m_spares[index]; }
    T* const* begin() const { return m_spares.begin(); }
    T* const* end() const { return m_spares.end(); }

private:
    Array<T*> m_spares;
};

} // namespace vek
