#pragma once

#include "sensor/vek_sensorinteraction.h"

namespace vek {

/// A box sensor against a capsule.
class VEK_API BoxSensorRBCapsuleInteraction : public SensorInteraction {
    VEK_ITEM(BoxSensorRBCapsuleInteraction, SensorInteraction, 9015)

public:
    BoxSensorRBCapsuleInteraction() { announce(); }

protected:
    bool computeOverlap() override;
};

} // namespace vek
