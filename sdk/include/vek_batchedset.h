#pragma once

#include "vek_array.h"
#include "vek_set.h"

#include <algorithm>
#include <functional>

namespace vek {

/// A `Set` of pointers that can put off its changes and make them in one merge, where thousands of single
/// ones would each shift the array. A reader never sees the difference.
template <typename T>
class BatchedSet {
public:
    /// Adds a pointer that is absent, or removes one that is present.
    void toggle(T* value) {
        if (m_batching)
            m_toggles.append(value);
        else
            toggleNow(value);
    }

    /// Changes are put off until `endBatch` or `get`.
    void beginBatch() { m_batching = true; }

    void endBatch() {
        m_batching = false;
        if (!m_toggles.isEmpty())
            applyToggles();
    }

    /// Ends the batch, so that the reference stays up to date.
    const Set<T*>& get() {
        endBatch();
        return m_set;
    }

private:
    /// Below this many changes, shifting is cheaper than merging.
    static constexpr unsigned mergeThreshold = 32;

    void toggleNow(T* value) {
        if (unsigned index = 0; !m_set.insert(value, &index))
            m_set.removeAt(index);
    }

    void applyToggles() {
        if (m_toggles.getCount() < mergeThreshold) {
            for (T* value : m_toggles)
                toggleNow(value);
        } else {
            mergeToggles();
        }
        m_toggles.clear();
    }

    // An address belongs in the result if it occurs an odd number of times in the set and the toggles
    // together.
    void mergeToggles() {
        std::sort(m_toggles.begin(), m_toggles.end(), std::less<>());
        m_merged.resizeForOverwrite(m_set.getCount() + m_toggles.getCount());
        std::merge(m_set.begin(), m_set.end(), m_toggles.begin(), m_toggles.end(), m_merged.begin(),
                   std::less<>());
        m_set.clear();
        for (T* value : m_merged) {
            if (!m_set.isEmpty() && m_set.getLast() == value)
                m_set.removeLast();
            else
                m_set.insert(value);
        }
    }

    Set<T*> m_set;
    Array<T*> m_toggles;
    Array<T*> m_merged;
    bool m_batching = false;
};

} // namespace vek
