#pragma once

#include "vek_list.h"

namespace vek {

/// A `MemoryProfiler`'s record of one live block. `getNext` leads to older blocks.
class VEK_API ProfilingAllocation : public ListNode<ProfilingAllocation> {
public:
    ProfilingAllocation(void* pointer, unsigned size, const char* file, int line, int type)
        : m_pointer(pointer), m_size(size), m_file(file), m_line(line), m_type(type) {}

    void* getPointer() const { return m_pointer; }
    void setPointer(void* pointer) { m_pointer = pointer; }
    unsigned getSize() const { return m_size; }
    void setSize(unsigned size) { m_size = size; }
    const char* getFile() const { return m_file; }
    int getLine() const { return m_line; }

    /// The key for `MemoryProfiler::findAllocationType`.
    int getType() const { return m_type; }

private:
    void* m_pointer;
    unsigned m_size;
    const char* m_file;
    int m_line;
    int m_type;
};

} // namespace vek
