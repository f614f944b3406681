#pragma once

#include "shapecast/vek_shapecastinteraction.h"

namespace vek {

/// Casts a sphere, a capsule or a box against a convex shape of a rigid body.
template <typename CastElement, typename Geometry>
class VEK_API ConvexShapeCastRBInteraction : public ShapeCastInteraction {
protected:
    bool forceCast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1,
                   int* data2, int* data3) override;
};

} // namespace vek
