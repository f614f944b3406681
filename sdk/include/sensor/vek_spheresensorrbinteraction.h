#pragma once

#include "sensor/vek_sensorinteraction.h"

namespace vek {

/// A sphere sensor against any convex shape.
class VEK_API SphereSensorRBInteraction : public SensorInteraction {
    VEK_ITEM(SphereSensorRBInteraction, SensorInteraction, 9012)

public:
    SphereSensorRBInteraction() { announce(); }

protected:
    bool computeOverlap() override;
};

} // namespace vek
