#pragma once

#include "reader/vek_itemtagreader.h"
#include "rigidbody/vek_rbverticestagreader.h"

namespace vek {

/// Reads "rbconvexpolyhedrongeometry", with the children "vertices" and "polygons".
class VEK_API RBConvexPolyhedronGeometryTagReader : public ItemTagReader {
    VEK_TAG_READER(RBConvexPolyhedronGeometryTagReader, ItemTagReader)

public:
    using VerticesTagReader = RBVerticesTagReader;

    /// Reads vertex indices, with -1 after each polygon. The last -1 may be left out.
    class VEK_API PolygonsTagReader : public TagReader {
        VEK_TAG_READER(RBConvexPolyhedronGeometryTagReader::PolygonsTagReader, TagReader)

    public:
        void onContents(float value) override;
        void onEnd() override;

        const Array<int>& getPolygons() const { return m_polygons; }

    private:
        Array<int> m_polygons;
    };

    TagReader* getTagReader(const String& path) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    Array<Point> m_vertices;
    Array<int> m_polygons;
};

} // namespace vek
