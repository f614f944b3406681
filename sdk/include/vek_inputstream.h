#pragma once

#include "vek_stream.h"

namespace vek {

/// Where snapshots and scenes are read from.
class VEK_API InputStream : public Stream {
    VEK_ALLOCATED(InputStream)

public:
    /// Returns the number of bytes read, which falls short of `count` at the end of the stream.
    virtual int read(void* buffer, unsigned count) = 0;
};

} // namespace vek
