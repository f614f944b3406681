#pragma once

#include "shapecast/vek_shapecastinteraction.h"

namespace vek {

/// Casts a ray against any shape of a rigid body.
class VEK_API PointShapeCastRBInteraction : public ShapeCastInteraction {
    VEK_ITEM(PointShapeCastRBInteraction, ShapeCastInteraction, 11010)

public:
    PointShapeCastRBInteraction();

protected:
    bool forceCast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1,
                   int* data2, int* data3) override;
};

} // namespace vek
