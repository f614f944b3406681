#pragma once

#include "vek_array.h"
#include "vek_direction.h"
#include "vek_item.h"
#include "vek_point.h"

namespace vek {

class ElementInteraction;

/// A shape in its own frame, in which all its queries are posed and answered.
///
/// Any number of elements may share a geometry, and none owns it: delete it after them. Changing its size
/// does not refresh their boxes until their bodies next move.
///
/// A hit at parameter `t` lies at `from + t * (to - from)`, and its normal points out of the shape.
/// `feature`, `data1` and `data2` are the shape's own: a triangle source gives the triangle's index and its
/// extra data in the last two, and the hits of other shapes have 0 there. Every output but `t` may be null.
class VEK_API RBGeometry : public Item {
    VEK_ABSTRACT_ITEM(RBGeometry, Item, 2001)

public:
    RBGeometry();

    /// The first hit of a segment. By default the nearest of `getLineIntersections`, which must therefore not
    /// call this version in turn.
    virtual bool getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal,
                                     int* feature, int* data1, int* data2) const;

    /// Appends every hit of a segment to the arrays, which stay in step.
    virtual bool getLineIntersections(const Point& from, const Point& to, Array<float>* t,
                                      Array<Direction>* normals, int* feature, Array<int>* data1,
                                      Array<int>* data2) const = 0;

    /// The point of the surface nearest to `point`, with the outward normal there.
    virtual Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int* feature,
                                  int* data1, int* data2, ElementInteraction* interaction) const = 0;

    /// Changes whenever the shape does, so that what was cached from it can be dropped.
    unsigned getVersion() const { return m_version; }

protected:
    void changeVersion() { ++m_version; }

private:
    unsigned m_version = 0;
};

} // namespace vek
