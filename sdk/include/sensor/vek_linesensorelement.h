/*
 * Tells the engine the kind and bounds of a line sensor; it adds no fields, as the length is kept
 * in `LineSensor`.
 */
#pragma once

#include "sensor/vek_sensorelement.h"

namespace vek {

/// The element of a `LineSensor`.
class VEK_API LineSensorElement : public SensorElement {
    VEK_ITEM(LineSensorElement, SensorElement, 9004)

public:
    LineSensorElement();

    ElementId getElementId() const override { return ElementId::LineSensor; }
    void computeBounds(AABB& bounds) override;
    bool canBelongTo(const BoundedEntity& owner) const override;
};

} // namespace vek
