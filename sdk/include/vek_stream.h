#pragma once

#include "vek_memorymanager.h"

namespace vek {

/// A run of bytes with a current position.
class VEK_API Stream {
    VEK_ALLOCATED(Stream)

public:
    virtual ~Stream();

    virtual unsigned long getCurrentSeekPosition() = 0;

    /// Moves to `position`, counted from the start. Returns 0 on success.
    virtual int seek(unsigned long position) = 0;

    virtual bool isOpen() { return m_open; }
    virtual void close() = 0;

protected:
    bool m_open = false;
};

} // namespace vek
