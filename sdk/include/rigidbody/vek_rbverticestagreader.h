#pragma once

#include "reader/vek_tagreader.h"
#include "vek_array.h"
#include "vek_point.h"

namespace vek {

/// Reads the child "vertices" of a polyhedron or a mesh: three numbers for each. An incomplete last one is
/// dropped.
class VEK_API RBVerticesTagReader : public TagReader {
    VEK_TAG_READER(RBVerticesTagReader, TagReader)

public:
    void onContents(float value) override;

    const Array<Point>& getVertices() const { return m_vertices; }

private:
    Array<Point> m_vertices;
    Point m_pending;
    int m_pendingCount = 0;
};

} // namespace vek
