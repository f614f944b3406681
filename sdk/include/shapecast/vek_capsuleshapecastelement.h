#pragma once

#include "shapecast/vek_shapecastelement.h"

namespace vek {

/// A capsule along the x axis of the element's frame. Its length is that of its axis, without the caps.
class VEK_API CapsuleShapeCastElement : public ShapeCastElement {
    VEK_ITEM(CapsuleShapeCastElement, ShapeCastElement, 11006)

public:
    CapsuleShapeCastElement() : CapsuleShapeCastElement(0, 0) {}
    CapsuleShapeCastElement(float radius, float length) : CapsuleShapeCastElement(Frame(), radius, length) {}
    CapsuleShapeCastElement(const Frame& frame, float radius, float length);

    const float& getRadius() const { return m_radius; }
    const float& getLength() const { return m_length; }

    /// The farthest point along `direction`, both in the element's frame.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const Point end((direction.getX() >= 0 ? 0.5f : -0.5f) * m_length, 0, 0);
        const float length = direction.getLength();
        return end + (length == 0 ? Vector(m_radius, 0, 0) : direction * (m_radius / length));
    }

    ElementId getElementId() const override { return ElementId::CapsuleCast; }
    Direction getNormalAtLocalPoint(const Point& point) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    using ShapeCastElement::computeBounds;
    void computeBounds(AABB& bounds, const Frame& frame) const override;

private:
    float m_radius;
    float m_length;
};

} // namespace vek
