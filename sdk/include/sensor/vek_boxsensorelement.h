/*
 * Tells the engine the kind and bounds of a box sensor; it adds no fields, as the half extents are
 * kept in `BoxSensor`.
 */
#pragma once

#include "sensor/vek_sensorelement.h"

namespace vek {

/// The element of a `BoxSensor`.
class VEK_API BoxSensorElement : public SensorElement {
    VEK_ITEM(BoxSensorElement, SensorElement, 9006)

public:
    BoxSensorElement();

    ElementId getElementId() const override { return ElementId::BoxSensor; }
    void computeBounds(AABB& bounds) override;
    bool canBelongTo(const BoundedEntity& owner) const override;
};

} // namespace vek
