/*
 * Gives memory buffers and strings a stream's read, write and seek; the buffer streams forward to
 * m_buffer, while the string stream keeps its own position.
 */
#include "vek_memoryinputstream.h"
#include "vek_memoryoutputstream.h"
#include "vek_stringinputstream.h"

#include <algorithm>

namespace vek {

int MemoryInputStream::read(void* buffer, unsigned count) {
    return static_cast<int>(m_buffer->read(buffer, count));
}

int MemoryInputStream::seek(unsigned long position) {
    m_buffer->seek(position);
    return 0;
}

int MemoryOutputStream::write(const void* buffer, unsigned count) {
    // A write is stored whole or not at all, so the result is a status, not a byte count.
    return m_buffer->write(buffer, count) ? 0 : -1;
}

int MemoryOutputStream::seek(unsigned long position) {
    m_buffer->seek(position);
    return 0;
}

int StringInputStream::read(void* buffer, unsigned count) {
    const std::size_t copied = m_text.copy(static_cast<char*>(buffer), count, m_position);
    m_position += copied;
    return static_cast<int>(copied);
}

int StringInputStream::seek(unsigned long position) {
    // Clamped to the end, where the next read finds nothing and returns 0.
    m_position = std::min<unsigned long>(position, m_text.size());
    return 0;
}

} // namespace vek
