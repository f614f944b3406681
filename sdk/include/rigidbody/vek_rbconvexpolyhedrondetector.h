#pragma once

#include "rigidbody/vek_rbcachingdetector.h"
#include "rigidbody/vek_rbvertexhint.h"

#include <variant>

namespace vek {

/// Collides a convex polyhedron with another, or with a box.
///
/// While the shapes are apart it adds one pair of closest points in each step, to a patch of up to four.
/// Where the closest points lie on two faces within about six degrees of parallel, it adds instead the
/// corners of one face cut to the sides of the other, as the box detector does, keeping the four that span
/// the most. Shapes that overlap are pushed apart across the plane that best fits the seam of their surfaces,
/// and may then come to rest up to one and a half collision epsilons apart. A shape wholly inside the other
/// has no contact.
class VEK_API RBConvexPolyhedronDetector : public RBCachingDetector {
    VEK_ITEM(RBConvexPolyhedronDetector, RBCachingDetector, 2028)

public:
    /// Nothing, or a vertex, an edge or a face of a polyhedron. Its `index()` is its kind.
    using Feature = std::variant<std::monostate, RBConvexPolyhedronGeometry::Vertex*,
                                 RBConvexPolyhedronGeometry::Edge*, RBConvexPolyhedronGeometry::Face*>;

    RBConvexPolyhedronDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

private:
    void detect(float dt);

    /// Whether shapes whose closest points are `distance` apart along `normal`, from element 1 towards
    /// element 2, may come within the collision epsilon of each other in this step.
    bool mayMeet(const Frame& frame1, const Frame& frame2, const Direction& normal, float distance,
                 float dt) const;
    void handlePenetration(const Frame& frame1, const Frame& frame2);

    /// Reports the corners where two nearly parallel faces touch, if the closest points lie on such faces.
    /// `distance` is that of the closest points along `normal`, from element 1 towards element 2.
    bool reportFacePatch(const Frame& frame1, const Frame& frame2, const Direction& normal, float distance);

    /// Clips the edges to the region behind the planes, each moved outwards by `margin`. It adds the points
    /// where edges cross the boundary to `points`, and the vertices within it to `vertices`.
    static void clipGeometry(const RBConvexPolyhedronGeometry* geometry, const Array<Plane>& planes,
                             Array<Point>& points, Set<Point*>& vertices, float margin);

    /// The smallest feature that holds the vertices; of more than three, the first face that holds any three.
    static Feature commonFeature(const Array<RBConvexPolyhedronGeometry::Vertex*>& vertices);

    RBVertexHint m_cachedSupport1;
    RBVertexHint m_cachedSupport2;
};

} // namespace vek
