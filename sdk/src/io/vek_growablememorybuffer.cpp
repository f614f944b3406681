/*
 * Keeps a resizable block of bytes with one position that reads and writes both advance. m_length
 * is the allocated size and m_size the end of the written data. Writing past the allocation makes
 * it grow, while reading stops at m_size.
 */
#include "vek_growablememorybuffer.h"

#include <algorithm>

namespace vek {

GrowableMemoryBuffer::GrowableMemoryBuffer(unsigned length) {
    releaseAndAllocate(length);
}

GrowableMemoryBuffer::~GrowableMemoryBuffer() {
    MemoryManager::deallocate(m_data);
}

bool GrowableMemoryBuffer::write(const void* data, unsigned count) {
    if (!grow(std::uint64_t{m_position} + count))
        return false;
    std::copy_n(static_cast<const unsigned char*>(data), count, m_data + m_position);
    m_position += count;
    m_size = std::max(m_size, m_position);
    return true;
}

unsigned GrowableMemoryBuffer::read(void* buffer, unsigned count) {
    // Relies on m_position not exceeding m_size, since the unsigned difference would wrap.
    count = std::min(count, m_size - m_position);
    std::copy_n(m_data + m_position, count, static_cast<unsigned char*>(buffer));
    m_position += count;
    return count;
}

bool GrowableMemoryBuffer::grow(std::uint64_t length) {
    if (length <= m_length)
        return true;
    // At least doubling spares repeated small writes a reallocation each: 100 bytes become 200 for
    // a need of 101, but 500 for a need of 500.
    length = std::max(length, 2 * std::uint64_t{m_length});
    void* data = MemoryManager::reallocate(m_data, length);
    if (!data)
        return false;
    m_data = static_cast<unsigned char*>(data);
    m_length = static_cast<unsigned>(length);
    return true;
}

bool GrowableMemoryBuffer::releaseAndAllocate(unsigned length) {
    MemoryManager::deallocate(m_data);
    m_data = static_cast<unsigned char*>(
        MemoryManager::allocate(length, __FILE__, __LINE__, "GrowableMemoryBufferData"));
    m_length = m_data ? length : 0;
    m_position = m_size = 0;
    return m_length == length;
}

} // namespace vek
