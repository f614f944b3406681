/*
 * Tests a polyhedron against a height field by its vertices alone: each is moved into the frame
 * that update() returns and handed to handlePoint() with the margin for this step.
 */
#include "rigidbody/vek_rbconvexpolyhedronheightfielddetector.h"

#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "vek_profiler.h"

namespace vek {

void RBConvexPolyhedronHeightFieldDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorConvexHeightField);
    RBHeightFieldVertexDetector::onInteract(dt);
    if (!hasSurface())
        return;

    const Frame polyhedronInCells = update();
    const float margin = getMargin(dt);
    for (const auto& vertex : getGeometry1<RBConvexPolyhedronGeometry>().getVertices())
        handlePoint(vertex.getPoint(polyhedronInCells), margin);
}

} // namespace vek
