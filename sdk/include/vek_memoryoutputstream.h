#pragma once

#include "vek_growablememorybuffer.h"
#include "vek_outputstream.h"

namespace vek {

/// Writes to a buffer, which it does not own, at the buffer's own position.
class VEK_API MemoryOutputStream : public OutputStream {
    VEK_ALLOCATED(MemoryOutputStream)

public:
    explicit MemoryOutputStream(GrowableMemoryBuffer* buffer) : m_buffer(buffer) { m_open = true; }

    /// Returns 0, not the count; -1 when the buffer could not grow.
    int write(const void* buffer, unsigned count) override;
    unsigned long getCurrentSeekPosition() override { return m_buffer->tell(); }
    int seek(unsigned long position) override;
    void close() override { m_open = false; }

private:
    GrowableMemoryBuffer* m_buffer;
};

} // namespace vek
