#pragma once

#include "vek_memorymanager.h"

#include <cstdint>

namespace vek {

/// Bytes in memory, with one position for both reading and writing. The storage doubles as needed.
/// An operation that cannot get the memory it needs returns false.
class VEK_API GrowableMemoryBuffer {
    VEK_ALLOCATED(GrowableMemoryBuffer)

public:
    GrowableMemoryBuffer() : GrowableMemoryBuffer(1024) {}
    explicit GrowableMemoryBuffer(unsigned length);
    GrowableMemoryBuffer(const GrowableMemoryBuffer&) = delete;
    GrowableMemoryBuffer& operator=(const GrowableMemoryBuffer&) = delete;
    ~GrowableMemoryBuffer();

    unsigned char* getData() { return m_data; }
    const unsigned char* getData() const { return m_data; }

    /// The number of bytes allocated.
    unsigned getLength() const { return m_length; }

    /// Where the written data ends.
    unsigned getSize() const { return m_size; }

    unsigned tell() const { return m_position; }
    bool eof() const { return m_position == m_size; }

    /// Stops at the end of the written data.
    void seek(unsigned long position) {
        m_position = position < m_size ? static_cast<unsigned>(position) : m_size;
    }

    /// Overwrites or extends the data. `data` must lie outside this buffer.
    bool write(const void* data, unsigned count);

    /// Returns the number of bytes read, which falls short of `count` at the end of the data.
    unsigned read(void* buffer, unsigned count);

    /// Makes the storage at least `length` bytes long and keeps the data.
    bool grow(std::uint64_t length);

    /// Starts again, empty, with new storage.
    bool releaseAndAllocate(unsigned length);

private:
    unsigned char* m_data = nullptr;
    unsigned m_length = 0;
    unsigned m_position = 0;
    unsigned m_size = 0;
};

} // namespace vek
