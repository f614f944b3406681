#pragma once

#include "shapecast/vek_shapecastinteraction.h"

namespace vek {

/// Casts a sphere, a capsule or a box against the capsules of a character.
template <typename CastElement>
class VEK_API ConvexShapeCastCharacterInteraction : public ShapeCastInteraction {
protected:
    bool forceCast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1,
                   int* data2, int* data3) override;
};

} // namespace vek
