#pragma once

#include "vek_buffer.h"
#include "vek_point.h"
#include "vek_remotedebug.h"

#include <bit>
#include <cstdint>

namespace vek {

/// The block from which a remote debugger draws a geometry: its own size in bytes, then four words for each
/// corner of each triangle.
class DebuggerTriangles {
public:
    /// Too many triangles for one block leave it empty, and it is not sent.
    DebuggerTriangles(std::uint64_t triangleCount, const char* allocationType)
        : m_words(triangleCount <= maxTriangleCount
                      ? static_cast<unsigned>(1 + triangleCount * wordsPerTriangle)
                      : 0,
                  allocationType) {}

    void append(const Point& a, const Point& b, const Point& c) {
        if (m_words.isEmpty())
            return;
        for (const Point& corner : {a, b, c}) {
            for (const float word : {corner.getX(), corner.getY(), corner.getZ(), 0.0f})
                m_words[m_wordCount++] = std::bit_cast<std::uint32_t>(word);
        }
    }

    void publish(const void* geometry) {
        if (m_words.isEmpty())
            return;
        m_words[0] = m_wordCount * sizeof(std::uint32_t);
        VEK_PUBLISH(geometry, "Triangle data", reinterpret_cast<const unsigned char*>(m_words.getData()));
    }

private:
    static constexpr unsigned wordsPerTriangle = 12;
    static constexpr unsigned maxTriangleCount = (1u << 30) / wordsPerTriangle;

    Buffer<std::uint32_t> m_words;
    unsigned m_wordCount = 1;
};

} // namespace vek
