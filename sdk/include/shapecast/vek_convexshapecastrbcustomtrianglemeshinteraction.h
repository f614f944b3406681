#pragma once

#include "rigidbody/vek_rbtrianglemanager.h"
#include "shapecast/vek_shapecastinteraction.h"

namespace vek {

/// Casts a sphere, a capsule or a box against every triangle of a mesh that lies within the box of the sweep.
///
/// Where the hit lies within a triangle's face, or on an edge or a vertex around which the mesh is flat, the
/// normal is the face's.
template <typename CastElement>
class VEK_API ConvexShapeCastRBCustomTriangleMeshInteraction : public ShapeCastInteraction {
public:
    void onRemove() override { m_triangles.setGeometry(nullptr); }

protected:
    bool forceCast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1,
                   int* data2, int* data3) override;

private:
    RBTriangleManager<float> m_triangles;
};

} // namespace vek
