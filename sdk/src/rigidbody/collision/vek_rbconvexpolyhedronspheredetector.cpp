#include "rigidbody/vek_rbconvexpolyhedronspheredetector.h"

#include "rigidbody/vek_gjkcontext.h"
#include "vek_flushableobjectagent.h"
#include "vek_profiler.h"

namespace vek {

namespace {

using Polyhedron = RBConvexPolyhedronGeometry;
using Gjk = GjkContext<Polyhedron, GjkFixedPoint>;

/// The path of a sphere's centre in one step, from −extent to +extent about its middle.
struct CentrePath {
    Vector extent;
    const Vector& getExtent() const { return extent; }
};

/// Whether a sphere's centre that moves by `travel` from `start`, in the polyhedron's frame, comes within
/// `reach` of it.
bool passesWithin(const Polyhedron& polyhedron, Polyhedron::Support hint, const Point& start,
                  const Vector& travel, float reach) {
    const CentrePath path{travel * 0.5f};
    const GjkContext<Polyhedron, GjkAxis<CentrePath>> gjk(Frame(), Frame(start + path.extent), &polyhedron,
                                                          &path, hint, Point(),
                                                          gjkIterationLimit(polyhedron, 2), true);
    return gjk.overlaps() || gjk.getSeparationVector().getLengthSquared() < square(reach);
}

/// The face within which the closest point lies; null if that is on an edge or a vertex.
const Polyhedron::Face* findClosestFace(const Gjk& gjk) {
    static Scratch<Set<Polyhedron::Support>> scratch;
    Set<Polyhedron::Support>& corners = scratch.take();
    gjk.getSimplexFeatures(corners);
    if (corners.getCount() == 3)
        return Polyhedron::findFace(corners[0].vertex, corners[1].vertex, corners[2].vertex);
    if (corners.getCount() == 2 && !Polyhedron::findEdge(corners[0].vertex, corners[1].vertex))
        return Polyhedron::findFace(corners[0].vertex, corners[1].vertex);
    return nullptr;
}

} // namespace

void RBConvexPolyhedronSphereDetector::onInsert() {
    putSecond(ElementId::Sphere);
    RBSingleContactCollisionDetector::onInsert();
    m_cachedSupport.reset();
}

void RBConvexPolyhedronSphereDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorConvexSphere);
    RBSingleContactCollisionDetector::onInteract(dt);
    if (canCollide() && !getGeometry1<Polyhedron>().isEmpty())
        detect(dt);
}

void RBConvexPolyhedronSphereDetector::detect(float dt) {
    const auto& polyhedron = getGeometry1<Polyhedron>();
    const float radius = getGeometry2<RBSphereGeometry>().getRadius();
    const Frame frame = getFrame1();
    const Point centre = getFrame2().getOrigin();
    const Point localCentre = frame.transformToLocal(centre);
    if (isOutOfReach(localCentre.getMagnitudeSquared(), polyhedron.getBoundingRadius() + radius, dt))
        return;

    const Gjk gjk(Frame(), Frame(), &polyhedron, nullptr, m_cachedSupport.get(polyhedron), localCentre,
                  gjkIterationLimit(polyhedron, 1), true);
    m_cachedSupport.set(polyhedron, gjk.s_hintA);
    if (gjk.overlaps()) {
        const Plane& nearest = polyhedron.findHighestPlane(localCentre);
        if (const float error = nearest.getNormalProjection(localCentre) - radius; std::isfinite(error))
            insertContactConstraint(centre, frame.transformToParent(nearest.getNormal()), error);
        return;
    }

    const Vector separation = frame.transformToParent(gjk.getSeparationVector());
    const Direction away(separation);
    const float distance = away.getOriginalLength();
    const float tolerance = getCollisionEpsilon();
    const float margin = distance > tolerance ? getClosingMargin(away, dt) : 0;
    if (!(distance > 0 && distance <= radius + margin + tolerance))
        return;
    // A contact that only the margin makes must lie on the sphere's way.
    if (distance > radius + tolerance &&
        !passesWithin(polyhedron, m_cachedSupport.get(polyhedron), localCentre,
                      frame.transformToLocal(getRelativeTravel(dt)), radius + tolerance))
        return;

    // A face's own normal is free of the kernel's rounding, which would set a resting sphere rolling.
    const float error = distance - (radius + 0.5f * tolerance);
    if (const Polyhedron::Face* face = findClosestFace(gjk)) {
        const Direction normal = frame.transformToParent(face->plane.getNormal());
        insertContactConstraint(centre - normal * face->plane.getNormalProjection(localCentre), normal,
                                error);
    } else {
        insertContactConstraint(centre - separation, away, error);
    }
}

} // namespace vek
