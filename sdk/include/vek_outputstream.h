#pragma once

#include "vek_stream.h"

namespace vek {

/// Where snapshots and debugger records are written to.
class VEK_API OutputStream : public Stream {
    VEK_ALLOCATED(OutputStream)

public:
    /// The result depends on the stream: a file returns the number of bytes written, memory 0 on success.
    virtual int write(const void* buffer, unsigned count) = 0;
};

} // namespace vek
