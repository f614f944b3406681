#pragma once

#include "reader/vek_itemtagreader.h"
#include "rigidbody/vek_rbverticestagreader.h"
#include "vek_buffer.h"

namespace vek {

class RBMaterial;

/// Reads "rbtrianglemeshgeometry", with the children "vertices", "triangles" and any number of "material".
class VEK_API RBTriangleMeshGeometryTagReader : public ItemTagReader {
    VEK_TAG_READER(RBTriangleMeshGeometryTagReader, ItemTagReader)

public:
    using VerticesTagReader = RBVerticesTagReader;

    /// Reads three vertex indices for each triangle, and a material id after them if "material" is true.
    /// Negative numbers are skipped.
    class VEK_API PolygonsTagReader : public TagReader {
        VEK_TAG_READER(RBTriangleMeshGeometryTagReader::PolygonsTagReader, TagReader)

    public:
        void onAttribute(const String& name, bool value) override;
        void onContents(float value) override;

        const Array<int>& getTriangles() const { return m_triangles; }
        bool hasMaterial() const { return m_hasMaterial; }

    private:
        Array<int> m_triangles;
        bool m_hasMaterial = false;
    };

    /// Reads which "rbmaterial" an "id" from 0 to 255 stands for.
    class VEK_API MaterialTagReader : public TagReader {
        VEK_TAG_READER(RBTriangleMeshGeometryTagReader::MaterialTagReader, TagReader)

    public:
        void onAttribute(const String& name, float value) override;
        void onAttribute(const String& name, const String& value) override;

        RBMaterial* getMaterial() const { return m_material; }
        std::uint8_t getId() const { return m_id; }

    private:
        RBMaterial* m_material = nullptr;
        std::uint8_t m_id = 0;
    };

    TagReader* getTagReader(const String& path) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    void takeTriangles(const PolygonsTagReader& reader);

    Array<Point> m_vertices;
    Buffer<int> m_indices;
    Buffer<unsigned char> m_triangleMaterials;
    Array<RBMaterial*> m_materialTable;
};

} // namespace vek
