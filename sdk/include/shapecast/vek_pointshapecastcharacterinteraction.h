#pragma once

#include "shapecast/vek_shapecastinteraction.h"

namespace vek {

/// Casts a ray against the capsules of a character.
class VEK_API PointShapeCastCharacterInteraction : public ShapeCastInteraction {
    VEK_ITEM(PointShapeCastCharacterInteraction, ShapeCastInteraction, 11011)

public:
    PointShapeCastCharacterInteraction();

protected:
    bool forceCast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1,
                   int* data2, int* data3) override;
};

} // namespace vek
