#pragma once

#include "vek_list.h"

namespace vek {

/// A `DebugAllocator`'s record of one live block. `getNext` leads to older blocks.
class VEK_API DebugAllocation : public ListNode<DebugAllocation> {
public:
    /// The address that the caller was given.
    void* getPointer() const { return m_guardedBlock + guardSize; }
    unsigned getSize() const { return m_size; }
    const char* getFile() const { return m_file; }
    int getLine() const { return m_line; }

    /// Whether the guard bytes on both sides of the block are untouched.
    bool isClean() const;

private:
    friend class DebugAllocator;

    static constexpr unsigned guardSize = 32;

    DebugAllocation(const char* file, int line) : m_file(file), m_line(line) {}

    bool takeNewBlock(unsigned size);

    unsigned char* m_guardedBlock = nullptr;
    unsigned m_size = 0;
    const char* m_file;
    int m_line;
};

} // namespace vek
