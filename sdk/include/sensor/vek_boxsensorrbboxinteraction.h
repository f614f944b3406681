#pragma once

#include "sensor/vek_sensorinteraction.h"

namespace vek {

/// A box sensor against a box. Boxes that touch overlap.
class VEK_API BoxSensorRBBoxInteraction : public SensorInteraction {
    VEK_ITEM(BoxSensorRBBoxInteraction, SensorInteraction, 9014)

public:
    BoxSensorRBBoxInteraction() { announce(); }

protected:
    bool computeOverlap() override;
};

} // namespace vek
