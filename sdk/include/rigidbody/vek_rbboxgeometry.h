#pragma once

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"

namespace vek {

/// A box about the origin of the geometry's frame, with its faces along the axes.
///
/// It is also a full polyhedron, rebuilt at every change of size, whose faces are -y, +y, +z, +x, -z and -x.
/// The support mapping and the queries need only the corner, so a box may be flat. A size that is negative or
/// not finite is refused with a warning: a setter keeps the box as it was, and a constructor leaves it
/// empty.
class VEK_API RBBoxGeometry : public RBConvexPolyhedronGeometry {
    VEK_ITEM(RBBoxGeometry, RBConvexPolyhedronGeometry, 2060)

public:
    /// The polyhedron stays empty until a size is set.
    RBBoxGeometry();

    /// From the full lengths of the edges: `RBBoxGeometry(1, 1, 1)` is a cube of side 1. The corner, and a
    /// scene file's "xsize", "ysize" and "zsize", are half of these.
    RBBoxGeometry(float xSize, float ySize, float zSize);

    explicit RBBoxGeometry(const Point& corner);

    /// The corner in the positive octant: the half extents.
    void setCorner(const Point& corner);
    const Point& getCorner() const { return m_corner; }

    void setXSize(float size) { setCorner({size * 0.5f, m_corner.getY(), m_corner.getZ()}); }
    void setYSize(float size) { setCorner({m_corner.getX(), size * 0.5f, m_corner.getZ()}); }
    void setZSize(float size) { setCorner({m_corner.getX(), m_corner.getY(), size * 0.5f}); }
    float getXSize() const { return 2 * m_corner.getX(); }
    float getYSize() const { return 2 * m_corner.getY(); }
    float getZSize() const { return 2 * m_corner.getZ(); }

    /// The box, in the parent space of `frame`, around the box placed there.
    AABB getBoundsAt(const Frame& frame) const {
        return OBB(frame.getBase(), frame.getOrigin(), Vector(m_corner)).getAABB();
    }

    /// The farthest corner along `direction`. Ties go to the negative side.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const auto farthest = [&](int axis) {
            return direction[axis] > 0 ? m_corner[axis] : -m_corner[axis];
        };
        return {farthest(0), farthest(1), farthest(2)};
    }

    /// An entry counts above 0 and up to 1 inclusive, an exit from 0 on and below 1. On an edge or a corner,
    /// the normal is that of an x face before a y face before a z face.
    /// @{
    bool getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal, int* feature,
                             int* data1, int* data2) const override;
    bool getLineIntersections(const Point& from, const Point& to, Array<float>* t, Array<Direction>* normals,
                              int* feature, Array<int>* data1, Array<int>* data2) const override;
    /// @}

    /// A point on the surface is inside. Among equally near faces z goes before y before x, and the negative
    /// before the positive.
    Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int* feature, int* data1,
                          int* data2, ElementInteraction* interaction) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// Builds the polyhedron from the corner.
    void initializeBox();

    bool needsFacePlanes() const override { return false; }

    /// Narrows the range of t to where `t·denominator ≥ numerator`. False when nothing is left.
    bool clipPlane(float denominator, float numerator, float& tEnter, float& tLeave) const;

private:
    Point m_corner;
};

} // namespace vek
