#pragma once

#include "sensor/vek_sensorinteraction.h"

namespace vek {

/// A line sensor against any convex shape.
class VEK_API LineSensorRBInteraction : public SensorInteraction {
    VEK_ITEM(LineSensorRBInteraction, SensorInteraction, 9017)

public:
    LineSensorRBInteraction() { announce(); }

protected:
    bool computeOverlap() override;
};

} // namespace vek
