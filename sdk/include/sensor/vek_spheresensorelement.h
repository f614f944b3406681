/*
 * Gives a sphere sensor's element its id, its bounds and its test for a fitting owner, while the
 * sensor keeps the radius.
 */
#pragma once

#include "sensor/vek_sensorelement.h"

namespace vek {

/// The element of a `SphereSensor`.
class VEK_API SphereSensorElement : public SensorElement {
    VEK_ITEM(SphereSensorElement, SensorElement, 9002)

public:
    SphereSensorElement();

    ElementId getElementId() const override { return ElementId::SphereSensor; }
    void computeBounds(AABB& bounds) override;
    bool canBelongTo(const BoundedEntity& owner) const override;
};

} // namespace vek
