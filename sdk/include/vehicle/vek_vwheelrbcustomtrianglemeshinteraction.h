#pragma once

#include "vehicle/vek_vwheelrbinteraction.h"

namespace vek {

/// A wheel and a triangle mesh, whose triangles may have materials of their own. A change to the tyre's or
/// the ground's material shows only once the wheel has rolled onto another triangle.
class VEK_API VWheelRBCustomTriangleMeshInteraction : public VWheelRBInteraction {
    VEK_ITEM(VWheelRBCustomTriangleMeshInteraction, VWheelRBInteraction, 5012)

public:
    void performRaycast() override;
    void onInsert() override;

private:
    static constexpr int noTriangle = -1;

    int m_mixedTriangle = noTriangle;
};

} // namespace vek
