#pragma once

#include "vek_growablememorybuffer.h"
#include "vek_inputstream.h"

namespace vek {

/// Reads from a buffer, which it does not own, at the buffer's own position.
class VEK_API MemoryInputStream : public InputStream {
    VEK_ALLOCATED(MemoryInputStream)

public:
    explicit MemoryInputStream(GrowableMemoryBuffer* buffer) : m_buffer(buffer) { m_open = true; }

    int read(void* buffer, unsigned count) override;
    unsigned long getCurrentSeekPosition() override { return m_buffer->tell(); }
    int seek(unsigned long position) override;
    void close() override { m_open = false; }

private:
    GrowableMemoryBuffer* m_buffer;
};

} // namespace vek
