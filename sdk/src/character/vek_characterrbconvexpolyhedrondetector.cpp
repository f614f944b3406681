/*
 * Finds contacts between capsules and a convex polyhedron, coarse test first. GJK measures the gap
 * between the two shapes, and a capsule beyond its reach is dropped there. Otherwise both ends of
 * the capsule's axis are tested against the surface, and the axis is tested against the edges
 * unless both ends touch. The GJK support hint lives on in m_support between queries and is reset
 * on insertion.
 */
#include "character/vek_characterrbconvexpolyhedrondetector.h"

#include "rigidbody/collision/vek_segmentpair.h"
#include "vek_profiler.h"

namespace vek {

template class GjkContext<RBConvexPolyhedronGeometry, CharacterGeometry>;

namespace {

/// Any nearer, and two points do not give a normal.
constexpr float coincident = 0.001f;

bool contains(const RBGeometry& geometry, const Point& point) {
    bool inside = false;
    geometry.getClosestPoint(point, &inside, nullptr, nullptr, nullptr, nullptr, nullptr);
    return inside;
}

} // namespace

void CharacterRBConvexPolyhedronDetector::onInsert() {
    CharacterRBCollisionDetector::onInsert();
    m_support.reset();
}

void CharacterRBConvexPolyhedronDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterConvexCollision);
    CharacterRBCollisionDetector::onInteract(dt);
    // The base call stands before this return, so old contacts are released even when the
    // polyhedron has no vertices.
    if (getGeometry<RBConvexPolyhedronGeometry>().getVertexCount() == 0)
        return;
    const Frame frame = getRBElement()->getGlobalGeometryFrame();
    forEachCapsule(dt, [&](const Capsule& capsule) { testCapsule(capsule, frame); });
}

void CharacterRBConvexPolyhedronDetector::testCapsule(const Capsule& capsule, const Frame& frame) {
    // A Direction remembers the length its vector had, so one object yields both the gap and the
    // way it points.
    const Direction separation(findSeparation(capsule, frame));
    const float gap = separation.getOriginalLength();
    const float reach = capsule.getReach(capsule.getMargin(gap, separation));
    if (gap > reach)
        return;

    const bool startTouches = testEnd(capsule, frame, capsule.start, reach);
    const bool endTouches = testEnd(capsule, frame, capsule.end, reach);
    // Two touching ends already hold the capsule along its length. With fewer, the middle may
    // still lie across an edge, as a limb does over the rim of a box.
    if (!startTouches || !endTouches)
        testEdges(capsule, frame, reach, separation.isZero());
}

/// From the polyhedron to the capsule's surface; zero if they overlap.
Vector CharacterRBConvexPolyhedronDetector::findSeparation(const Capsule& capsule, const Frame& frame) {
    const auto& polyhedron = getGeometry<RBConvexPolyhedronGeometry>();
    // The capsule's points are in world space already, hence the identity frame; only the
    // polyhedron is placed by `frame`.
    const GjkContext<RBConvexPolyhedronGeometry, CharacterGeometry> gjk(
        frame, Frame(), &polyhedron, capsule.geometry, m_support.get(polyhedron), capsule.start,
        gjkIterationLimit(polyhedron, 2), true);
    // All capsules share this hint, so a query starts from where the one before it ended.
    m_support.set(polyhedron, gjk.s_hintA);
    return gjk.getSeparationVector();
}

bool CharacterRBConvexPolyhedronDetector::testEnd(const Capsule& capsule, const Frame& frame,
                                                  const Point& end, float reach) {
    const Point localEnd = frame.transformToLocal(end);
    bool inside = false;
    Direction normal;
    const Point onSurface = getGeometry<RBGeometry>().getClosestPoint(localEnd, &inside, &normal, nullptr,
                                                                      nullptr, nullptr, nullptr);
    const float distance = normal.dot(localEnd - onSurface); // Negative inside.
    // An end inside touches at any depth, one outside only within reach.
    const bool touches = inside || (distance > coincident && distance < reach);
    if (touches)
        addContact(capsule, end, frame.transformToParent(normal), distance);
    return touches;
}

void CharacterRBConvexPolyhedronDetector::testEdges(const Capsule& capsule, const Frame& frame, float reach,
                                                    bool overlaps) {
    const auto& polyhedron = getGeometry<RBConvexPolyhedronGeometry>();
    // Moving the axis into the polyhedron's frame once saves moving every edge out of it.
    const LineSegment axis = frame.transformToLocal(LineSegment(capsule.start, capsule.end));
    for (const RBConvexPolyhedronGeometry::Edge& edge : polyhedron.getEdges()) {
        const LineSegment side(edge.vertex1->point, edge.vertex2->point);
        const SegmentPair::Parameters closest = SegmentPair(axis, side).findClosest();
        const Point onAxis = axis.getPointAt(closest.onFirst);
        const Direction away(onAxis - side.getPointAt(closest.onSecond));
        const float distance = away.getOriginalLength();
        // Written as a negation so that a NaN distance is skipped too.
        if (!(distance > coincident && distance < reach))
            continue;

        // An axis that has cut through the edge must go back over it.
        const bool sunk = overlaps && contains(polyhedron, onAxis);
        // If the axis has sunk 0.2 past the edge, `away` has length 0.2 but points inwards; the
        // contact then gets the opposite normal and a distance of -0.2.
        addContact(capsule, frame.transformToParent(onAxis), frame.transformToParent(sunk ? -away : away),
                   sunk ? -distance : distance);
    }
}

/// `distance` is that of the point of the axis from the polyhedron. The contact lies midway between the
/// surfaces.
void CharacterRBConvexPolyhedronDetector::addContact(const Capsule& capsule, const Point& onAxis,
                                                     const Direction& normal, float distance) {
    // With radius 0.5 and distance 0.4, the capsule's surface is 0.5 below the axis point and the
    // polyhedron's 0.4, so the contact is put at 0.45.
    insertContactConstraint(onAxis - normal * ((capsule.radius + distance) / 2), normal,
                            capsule.getError(distance), 0, 0, capsule.geometry);
}

} // namespace vek
