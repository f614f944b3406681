#pragma once

#include "shapecast/vek_shapecastelement.h"

namespace vek {

/// A box around the origin of the element's frame. Sizes are full lengths; the corner is half of them.
class VEK_API BoxShapeCastElement : public ShapeCastElement {
    VEK_ITEM(BoxShapeCastElement, ShapeCastElement, 11007)

public:
    explicit BoxShapeCastElement(const Point& corner = Point()) : BoxShapeCastElement(Frame(), corner) {}
    BoxShapeCastElement(const Frame& frame, const Point& corner);
    BoxShapeCastElement(float xSize, float ySize, float zSize)
        : BoxShapeCastElement(Frame(), xSize, ySize, zSize) {}
    BoxShapeCastElement(const Frame& frame, float xSize, float ySize, float zSize)
        : BoxShapeCastElement(frame, Point(xSize, ySize, zSize) * 0.5f) {}

    const Point& getCorner() const { return m_corner; }
    float getXSize() const { return 2 * m_corner.getX(); }
    float getYSize() const { return 2 * m_corner.getY(); }
    float getZSize() const { return 2 * m_corner.getZ(); }

    /// The farthest point along `direction`, both in the element's frame.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const auto farthest = [&](int axis) {
            return direction[axis] < 0 ? -m_corner[axis] : m_corner[axis];
        };
        return {farthest(0), farthest(1), farthest(2)};
    }

    ElementId getElementId() const override { return ElementId::BoxCast; }
    Direction getNormalAtLocalPoint(const Point& point) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    using ShapeCastElement::computeBounds;
    void computeBounds(AABB& bounds, const Frame& frame) const override;

private:
    Point m_corner;
};

} // namespace vek
