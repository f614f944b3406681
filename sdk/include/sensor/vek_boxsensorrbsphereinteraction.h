#pragma once

#include "sensor/vek_sensorinteraction.h"

namespace vek {

/// A box sensor against a sphere.
class VEK_API BoxSensorRBSphereInteraction : public SensorInteraction {
    VEK_ITEM(BoxSensorRBSphereInteraction, SensorInteraction, 9013)

public:
    BoxSensorRBSphereInteraction() { announce(); }

protected:
    bool computeOverlap() override;
};

} // namespace vek
