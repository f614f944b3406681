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

private:
    Triangle m_triangle;
    int m_index = 0;
    RBMaterial* m_material = nullptr;
    int m_extraData = 0;
};

} // namespace vek
