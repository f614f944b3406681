#pragma once

#include "vek_triangle.h"

namespace vek {

class RBMaterial;

/// A triangle as a triangle source hands it out, in the geometry's own frame.
class VEK_API RBTriangle {
    VEK_ALLOCATED(RBTriangle)

public:
    RBTriangle() = default;
    RBTriangle(const Point& a, const Point& b, const Point& c, int index, int extraData, RBMaterial* material)
        : m_triangle(a, b, c), m_index(index), m_material(material), m_extraData(extraData) {}

    const Triangle& getTriangle() const { return m_triangle; }

    /// Unique within the geometry, and stable for as long as the geometry's version is.
    int getIndex() const { return m_index; }

    /// Null when the element's material applies.
    RBMaterial* getMaterial() const { return m_material; }

    /// The host's word for this triangle, which contacts carry as their extra geometry data.
    int getExtraData() const { return m_extraData; }

    /// False for a degenerate triangle: one with a vanishing edge, or with two edges that are all but
    /// parallel.
    static bool isValid(const Point& a, const Point& b, const Point& c);

    /// An edge is flat where the two triangles that share it have normals within this cosine of each
    /// other; a vertex, where every edge at it is flat and every triangle around it lies within this
    /// cosine of the triangle at hand. The mesh detectors count a contact whose normal lies within this
    /// cosine of the triangle's as the face's, and treat flat edges and vertices as part of the
    /// surface's plane (`RBTriangleContactManager::reportContact`); any other edge or vertex (a step, a
    /// ridge, a border of the surface) keeps the direction between the closest points.
    static constexpr float flatCosine = 0.99f;

    /// Whether the triangles with these unit normals lie nearly in one plane.
    static bool areFlat(const Direction& normal1, const Direction& normal2) {
        return normal1.dot(normal2) > flatCosine;
    }

    /// Edge 0 joins vertices 0 and 1, edge 1 vertices 0 and 2, edge 2 vertices 1 and 2.
    static constexpr unsigned char flatEdge(unsigned edge) { return static_cast<unsigned char>(1u << edge); }
    /// The vertices' bits follow the edges' three.
    static constexpr unsigned char flatVertex(unsigned vertex) {
        return static_cast<unsigned char>(1u << (3 + vertex));
    }

    /// Triangles whose unit normals lie within this cosine of each other lie in one plane but for rounding.
    static constexpr float planeCosine = 0.999999f;
    /// Set where a flat edge or vertex of the triangle joins it to a triangle that is not in its plane
    /// (`planeCosine`), as along a gentle crest.
    static constexpr unsigned char flatFold = 1u << 6;

    /// The `flatEdge`, `flatVertex` and `flatFold` bits of the triangle. A source that knows no neighbours,
    /// such as a host's own mesh, leaves them 0: then every edge and vertex keeps its contacts as they are.
    unsigned char getFlatFeatures() const { return m_flatFeatures; }
    void setFlatFeatures(unsigned char features) { m_flatFeatures = features; }
    bool isEdgeFlat(unsigned edge) const { return (m_flatFeatures & flatEdge(edge)) != 0; }
    bool isVertexFlat(unsigned vertex) const { return (m_flatFeatures & flatVertex(vertex)) != 0; }
    bool hasFlatFold() const { return (m_flatFeatures & flatFold) != 0; }

private:
    Triangle m_triangle;
    int m_index = 0;
    RBMaterial* m_material = nullptr;
    int m_extraData = 0;
    unsigned char m_flatFeatures = 0;
};

} // namespace vek
