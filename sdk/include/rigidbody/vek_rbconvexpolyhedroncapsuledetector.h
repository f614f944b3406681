#pragma once

#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"
#include "rigidbody/vek_rbvertexhint.h"

namespace vek {

/// Collides a convex polyhedron, as element 1, with a capsule.
///
/// The capsule touches with the two ends of its axis and, unless both are in reach and nothing between them
/// is nearer, also with every edge near the axis. An axis that enters the polyhedron is pushed out through
/// one face.
class VEK_API RBConvexPolyhedronCapsuleDetector : public RBMultipleContactCollisionDetector {
    VEK_ITEM(RBConvexPolyhedronCapsuleDetector, RBMultipleContactCollisionDetector, 2051)

public:
    RBConvexPolyhedronCapsuleDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

protected:
    /// The whole step, outside the profiler.
    void detect(float dt);

private:
    struct Query;

    void handlePenetration(const Query& query);
    void handleSeparation(const Query& query, const Direction& away, float distance, float reach);
    bool touch(const Query& query, const Point& onPolyhedron, const Point& onAxis, float reach);

    RBVertexHint m_cachedSupport;
};

} // namespace vek
