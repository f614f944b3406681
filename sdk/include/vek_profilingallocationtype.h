#pragma once

#include "vek_list.h"

namespace vek {

/// A `MemoryProfiler`'s totals for the live blocks of one allocation type. `getNext` leads to older types.
class VEK_API ProfilingAllocationType : public ListNode<ProfilingAllocationType> {
public:
    ProfilingAllocationType(int type, const char* name) : m_type(type), m_name(name) {}

    /// The hash of the type's name. Names with the same hash share one record, which keeps the first of them.
    int getType() const { return m_type; }
    const char* getString() const { return m_name; }

    unsigned getCount() const { return m_count; }
    unsigned getBytes() const { return m_bytes; }

    /// Whether the totals have been touched since `clearDirty`.
    bool isDirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; }

private:
    friend class MemoryProfiler;

    int m_type;
    const char* m_name;
    unsigned m_count = 0;
    unsigned m_bytes = 0;
    bool m_dirty = false;
};

} // namespace vek
