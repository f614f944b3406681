/*
 * Gives a cast an element without size, placed by its frame alone. It adds no fields, so it
 * inherits the base's `serialize` pair unchanged.
 */
#pragma once

#include "shapecast/vek_shapecastelement.h"

namespace vek {

/// A point, which makes its cast a ray.
class VEK_API PointShapeCastElement : public ShapeCastElement {
    VEK_ITEM(PointShapeCastElement, ShapeCastElement, 11004)

public:
    explicit PointShapeCastElement(const Frame& frame = Frame());

    ElementId getElementId() const override { return ElementId::PointCast; }
    Direction getNormalAtLocalPoint(const Point& point) const override;

protected:
    using ShapeCastElement::computeBounds;
    // Would hide the base's one-argument overload, were it not for the using-declaration above.
    void computeBounds(AABB& bounds, const Frame& frame) const override;
};

} // namespace vek
