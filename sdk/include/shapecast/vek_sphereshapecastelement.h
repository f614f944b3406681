#pragma once

#include "shapecast/vek_shapecastelement.h"

namespace vek {

/// A sphere around the origin of the element's frame.
class VEK_API SphereShapeCastElement : public ShapeCastElement {
    VEK_ITEM(SphereShapeCastElement, ShapeCastElement, 11005)

public:
    explicit SphereShapeCastElement(float radius = 0) : SphereShapeCastElement(Frame(), radius) {}
    SphereShapeCastElement(const Frame& frame, float radius);

    const float& getRadius() const { return m_radius; }

    /// The farthest point along `direction`, both in the element's frame.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const float length = direction.getLength();
        return length == 0 ? Point(m_radius, 0, 0) : Point(direction * (m_radius / length));
    }

    ElementId getElementId() const override { return ElementId::SphereCast; }
    Direction getNormalAtLocalPoint(const Point& point) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    using ShapeCastElement::computeBounds;
    void computeBounds(AABB& bounds, const Frame& frame) const override;

private:
    float m_radius;
};

} // namespace vek
