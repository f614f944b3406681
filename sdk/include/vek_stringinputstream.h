#pragma once

#include "vek_inputstream.h"

#include <string_view>

namespace vek {

/// Reads a NUL-terminated text, which must outlive the stream and keep its length.
/// It never reports being open.
class VEK_API StringInputStream : public InputStream {
    VEK_ALLOCATED(StringInputStream)

public:
    explicit StringInputStream(const char* text) : m_text(text ? text : "") {}

    int read(void* buffer, unsigned count) override;
    unsigned long getCurrentSeekPosition() override { return m_position; }

    /// Stops at the end of the text.
    int seek(unsigned long position) override;
    void close() override {}

private:
    std::string_view m_text;
    unsigned long m_position = 0;
};

} // namespace vek
