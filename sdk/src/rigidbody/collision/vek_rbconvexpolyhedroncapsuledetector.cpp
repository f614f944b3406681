#include "rigidbody/vek_rbconvexpolyhedroncapsuledetector.h"

#include "rigidbody/collision/vek_segmentpair.h"
#include "rigidbody/vek_gjkcontext.h"
#include "vek_profiler.h"

namespace vek {

namespace {

using Polyhedron = RBConvexPolyhedronGeometry;

/// An end of the axis while that is clipped to the polyhedron.
struct AxisEnd {
    Point point;
    bool clipped = false;
    /// The face that the end was farthest in front of, or least deep behind, and how far.
    const Plane* face = nullptr;
    float height = -maxFloat;

    void meet(const Plane& plane, float heightOverPlane) {
        if (heightOverPlane > height) {
            height = heightOverPlane;
            face = &plane;
        }
    }
};

void clipAxis(const Polyhedron& polyhedron, AxisEnd& first, AxisEnd& second) {
    for (const Polyhedron::Face& face : polyhedron.getFaces()) {
        const float firstHeight = face.plane.getNormalProjection(first.point);
        const float secondHeight = face.plane.getNormalProjection(second.point);
        if (firstHeight * secondHeight < 0) {
            AxisEnd& outer = firstHeight > 0 ? first : second;
            outer.point =
                first.point + (second.point - first.point) * (firstHeight / (firstHeight - secondHeight));
            outer.clipped = true;
        }
        first.meet(face.plane, firstHeight);
        second.meet(face.plane, secondHeight);
    }
}

} // namespace

/// The pair in this step. All the work is done in the polyhedron's frame.
struct RBConvexPolyhedronCapsuleDetector::Query {
    const Polyhedron& polyhedron;
    const Frame& frame;
    /// The ends of the axis, at minus and plus the capsule's extent.
    Point ends[2];
    float radius;
};

void RBConvexPolyhedronCapsuleDetector::onInsert() {
    putSecond(ElementId::Capsule);
    RBMultipleContactCollisionDetector::onInsert();
    m_cachedSupport.reset();
}

void RBConvexPolyhedronCapsuleDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorConvexCapsule);
    detect(dt);
}

void RBConvexPolyhedronCapsuleDetector::detect(float dt) {
    RBMultipleContactCollisionDetector::onInteract(dt);
    const auto& polyhedron = getGeometry1<Polyhedron>();
    const auto& capsule = getGeometry2<RBCapsuleGeometry>();
    if (!canCollide() || polyhedron.isEmpty())
        return;

    const Frame frame = getFrame1();
    const Frame capsuleFrame = getFrame2();
    const Point centre = frame.transformToLocal(capsuleFrame.getOrigin());
    const Vector halfAxis = frame.transformToLocal(capsuleFrame.transformToParent(capsule.getExtent()));
    const Query query{polyhedron, frame, {centre - halfAxis, centre + halfAxis}, capsule.getRadius()};
    if (isOutOfReach(LineSegment(query.ends[0], query.ends[1]).getSquaredDistanceTo(Point(), nullptr),
                     polyhedron.getBoundingRadius() + query.radius, dt))
        return;

    const GjkContext<Polyhedron, GjkAxis<RBCapsuleGeometry>> gjk(frame, capsuleFrame, &polyhedron, &capsule,
                                                                 m_cachedSupport.get(polyhedron), Point(),
                                                                 gjkIterationLimit(polyhedron, 2), true);
    m_cachedSupport.set(polyhedron, gjk.s_hintA);

    if (gjk.overlaps())
        return handlePenetration(query);

    const Direction away(gjk.getSeparationVector());
    const float distance = away.getOriginalLength();
    const float tolerance = getCollisionEpsilon();
    float margin = distance > tolerance ? getClosingMargin(away, dt) : 0;
    if (margin > 0 && distance >= query.radius + tolerance) {
        // A capsule that would only pass the polyhedron has no margin.
        const Point capsuleCentre = capsuleFrame.getOrigin();
        const Vector capsuleAxis = capsuleFrame.transformToParent(capsule.getExtent());
        const auto gapAlong = [&](const Vector& axis) {
            const Point far = frame.transformToParent(
                Point(polyhedron.support(frame.transformToLocal(axis), m_cachedSupport.get(polyhedron))));
            return axis.dot(capsuleCentre - far) - std::abs(axis.dot(capsuleAxis)) - query.radius;
        };
        if (!mayMeetWithin(away, getRelativeTravel(dt), tolerance, gapAlong))
            margin = 0;
    }
    const float reach = query.radius + tolerance + margin;
    if (distance > 0 && distance <= reach)
        handleSeparation(query, frame.transformToLocal(away), distance, reach);
}

void RBConvexPolyhedronCapsuleDetector::handlePenetration(const Query& query) {
    AxisEnd first{query.ends[0]};
    AxisEnd second{query.ends[1]};
    clipAxis(query.polyhedron, first, second);
    if (!first.face || !second.face)
        return;

    // The end that sticks out, or else the outer one, chooses the face through which the capsule leaves.
    const bool firstLeads = first.clipped == second.clipped ? first.height > second.height : first.clipped;
    const AxisEnd& leader = firstLeads ? first : second;
    const Direction normal = query.frame.transformToParent(leader.face->getNormal());
    for (const AxisEnd* end : {&first, &second}) {
        float height = end->height;
        if (end->clipped)
            height = end == &leader ? 0 : leader.face->getNormalProjection(end->point);
        insertContactConstraint(query.frame.transformToParent(end->point), normal, height - query.radius,
                                noFeature);
    }
}

/// The axis lies `distance` from the polyhedron along `away`, and `reach` is the distance from the axis that
/// makes a contact.
void RBConvexPolyhedronCapsuleDetector::handleSeparation(const Query& query, const Direction& away,
                                                         float distance, float reach) {
    // What is out of reach along `away` alone needs no closer look.
    const Polyhedron& polyhedron = query.polyhedron;
    const Point summit = polyhedron.support(away, m_cachedSupport.get(polyhedron));
    int touchingEnds = 0;
    float nearestEnd = maxFloat;
    for (const Point& end : query.ends) {
        if (away.dot(end - summit) >= reach)
            continue;
        const Point closest =
            polyhedron.getClosestPoint(end, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (touch(query, closest, end, reach))
            ++touchingEnds;
        nearestEnd = std::min(nearestEnd, end.getDistanceTo(closest));
    }

    // Two ends carry the whole axis, unless they touch different faces and the edge between those is nearer.
    constexpr float distanceAccuracy = 0.001f;
    if (touchingEnds == 2 && nearestEnd < distance + distanceAccuracy)
        return;

    const LineSegment axis(query.ends[1], query.ends[0]);
    const float lowestInReach = std::min(away.dot(query.ends[0]), away.dot(query.ends[1])) - reach;
    for (const Polyhedron::Edge& edge : polyhedron.getEdges()) {
        if (std::max(away.dot(edge.vertex1->point), away.dot(edge.vertex2->point)) <= lowestInReach)
            continue;
        const LineSegment segment(edge.vertex1->point, edge.vertex2->point);
        const SegmentPair::Parameters closest = SegmentPair(axis, segment).findClosest();
        touch(query, segment.getPointAt(closest.onSecond), axis.getPointAt(closest.onFirst), reach);
    }
}

/// Makes a contact midway between the two surfaces if the points are in reach.
bool RBConvexPolyhedronCapsuleDetector::touch(const Query& query, const Point& onPolyhedron,
                                              const Point& onAxis, float reach) {
    const Direction normal(onAxis - onPolyhedron);
    const float distance = normal.getOriginalLength();
    if (!(distance > 0 && distance < reach))
        return false;
    insertContactConstraint(
        query.frame.transformToParent(onAxis - normal * (0.5f * (distance + query.radius))),
        query.frame.transformToParent(normal), distance - query.radius - 0.5f * getCollisionEpsilon(),
        noFeature);
    return true;
}

} // namespace vek
