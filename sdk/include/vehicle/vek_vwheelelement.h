#pragma once

#include "vek_element.h"

namespace vek {

class VWheel;

/// Stands for a wheel among its vehicle's elements, with a box around the suspension's ray. The wheel creates
/// and deletes it.
class VEK_API VWheelElement : public Element {
    VEK_ITEM(VWheelElement, Element, 5003)

public:
    /// Null between the reading of the element and that of its wheel.
    VWheel* getWheel() const { return m_wheel; }

    ElementId getElementId() const override { return ElementId::Wheel; }
    void computeBounds(AABB& bounds) override;
    bool canBelongTo(const BoundedEntity& owner) const override;

protected:
    explicit VWheelElement(VWheel* wheel = nullptr);

    void setWheel(VWheel* wheel) { m_wheel = wheel; }

private:
    friend class VWheel;

    VWheel* m_wheel;
};

} // namespace vek
