#pragma once

#include "rigidbody/vek_rbboxgeometry.h"
#include "sensor/vek_sensorinteraction.h"

namespace vek {

/// A box sensor against a convex polyhedron.
class VEK_API BoxSensorRBConvexPolyhedronInteraction : public SensorInteraction {
    VEK_ITEM(BoxSensorRBConvexPolyhedronInteraction, SensorInteraction, 9016)

public:
    BoxSensorRBConvexPolyhedronInteraction() { announce(); }

protected:
    bool computeOverlap() override;

private:
    /// The sensor's shape, in the form that the convex kernel takes.
    RBBoxGeometry m_sensorBox;
};

} // namespace vek
