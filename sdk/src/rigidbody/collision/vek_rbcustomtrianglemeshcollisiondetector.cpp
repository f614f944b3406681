#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"

#include "rigidbody/collision/vek_flatsurface.h"
#include "rigidbody/vek_rbcontactconstraint.h"

#include <algorithm>

namespace vek {

Frame RBCustomTriangleMeshCollisionDetector::s_triangleFrame;
Frame RBCustomTriangleMeshCollisionDetector::s_objectFrame;
Frame RBCustomTriangleMeshCollisionDetector::s_objectInTriangleFrame;
float RBCustomTriangleMeshCollisionDetector::s_maximumMovement = 0;
float RBCustomTriangleMeshCollisionDetector::s_timeStep = 0;
Vector RBCustomTriangleMeshCollisionDetector::s_objectShift;
Vector RBCustomTriangleMeshCollisionDetector::s_objectTurn;
float RBCustomTriangleMeshCollisionDetector::s_turnReach = 0;

RBCustomTriangleMeshCollisionDetector::RBCustomTriangleMeshCollisionDetector() {
    announce();
    RemoteDebug::addChild(this, &m_triangles, RemoteDebug::detailMask);
}

RBCustomTriangleMeshCollisionDetector::~RBCustomTriangleMeshCollisionDetector() {
    RemoteDebug::removeChild(this, &m_triangles, RemoteDebug::detailMask);
}

void RBCustomTriangleMeshCollisionDetector::onInsert() {
    if (!itemCast<RBCustomTriangleMeshGeometry>(getRBElement1()->getGeometry()))
        swapElements();
    m_triangles.setElement(getRBElement1());
    m_triangles.getTriangleManager()->setElementInteraction(this);
    m_triangles.getContactManager()->setVelocityScaling(1);
}

void RBCustomTriangleMeshCollisionDetector::onRemove() {
    m_triangles.clear();
}

void RBCustomTriangleMeshCollisionDetector::onDeactivate() {
    if (flushesOnDeactivation()) {
        m_triangles.clear();
        m_triangles.flush();
    }
}

void RBCustomTriangleMeshCollisionDetector::onInteract(float dt) {
    if (!getModule()) {
        m_triangles.clear();
        return;
    }
    // The records that the detection and the contacts will walk lie elsewhere; they can be on their way.
    m_triangles.getTriangleManager()->prefetchTriangles();
    m_triangles.getContactManager()->prefetchContacts();
    s_triangleFrame = getFrame1();
    s_objectFrame = getFrame2();
    s_objectInTriangleFrame = s_triangleFrame.transformToLocal(s_objectFrame);
    s_timeStep = dt;
    forgetDistancesAfterJump();
    if (m_shape.noticeChange(*getRBElement2())) {
        m_triangles.getContactManager()->clear();
        m_triangles.voidTriangleDistances();
    }

    measureTravel(*getRigidBody1(), *getRigidBody2(), dt);
    s_turnReach = -1; // Measured when a triangle first asks for it.
    const AABB box = getSweptBox(dt);
    s_maximumMovement = getCollisionEpsilon();
    const auto addMovement = [dt](const RigidBody& body, float leverArm) {
        s_maximumMovement += body.getVelocity().getLength() * dt;
        s_maximumMovement += body.getAngularVelocity().getLength() * leverArm * dt;
    };
    addMovement(*getRigidBody2(), box.getExtent().getLength());
    addMovement(*getRigidBody1(), box.getOrigin().getMagnitude());
    m_triangles.begin(box, s_maximumMovement);
}

void RBCustomTriangleMeshCollisionDetector::forgetDistancesAfterJump() {
    if (m_placements.noticeJump(*getRBElement1(), *getRBElement2()))
        m_triangles.voidTriangleDistances();
}

// The velocity of a point x of the shape against the mesh is u + (w2 - w1) × (x - o), with u the difference
// of the two bodies' velocities at the shape's origin o.
void RBCustomTriangleMeshCollisionDetector::measureTravel(const RigidBody& mesh, const RigidBody& shape,
                                                          float dt) {
    const Point& origin = s_objectFrame.getOrigin();
    const Vector velocity = shape.getGlobalPointVelocity(origin) - mesh.getGlobalPointVelocity(origin);
    s_objectShift = s_objectFrame.transformToLocal(velocity * dt);
    s_objectTurn =
        s_objectFrame.transformToLocal((shape.getAngularVelocity() - mesh.getAngularVelocity()) * dt);
}

/// The shape's box over this step, in the mesh's frame.
AABB RBCustomTriangleMeshCollisionDetector::getSweptBox(float dt) const {
    const Point& origin = s_objectFrame.getOrigin();
    const Vector velocity =
        getRigidBody2()->getGlobalPointVelocity(origin) - getRigidBody1()->getGlobalPointVelocity(origin);
    const Vector halfway = s_triangleFrame.transformToLocal(velocity * dt) * 0.5f;

    AABB box;
    getRBElement2()->computeBounds(box, s_objectInTriangleFrame);
    box.setOrigin(box.getOrigin() + halfway);
    box.enlarge(halfway.getLength() + getCollisionEpsilon());
    return box;
}

Direction RBCustomTriangleMeshCollisionDetector::getCurrentNormal() const {
    return s_triangleFrame.transformToParent(
        m_triangles.getCurrentTriangle()->getRBTriangle().getTriangle().getNormal());
}

bool RBCustomTriangleMeshCollisionDetector::hasContactAlong(const Direction& normal) const {
    for (unsigned index = 0; index < m_triangles.getContactCount(); ++index) {
        if (normal.dot(m_triangles.getContact(index)->getAxis1()) > RBContactManager::samePatchCosine)
            return true;
    }
    return false;
}

Direction RBCustomTriangleMeshCollisionDetector::getNormalBetween(const Point& onTriangle,
                                                                  const Point& onCore) const {
    // Any nearer, and the direction is the rounding error of the closest point.
    constexpr float coincident = 1e-4f;
    const Direction normal(onCore - onTriangle);
    return normal.getOriginalLength() < coincident ? getCurrentNormal() : normal;
}

void RBCustomTriangleMeshCollisionDetector::reportClosestPoint(const Point& point1, const Point& point2,
                                                               const Direction& normal, float s, float t) {
    // A normal as near the face's as a neighbour lying flat beside it counts as the face's.
    const float distance = normal.dot(point2 - point1);
    const bool isOnFace = distance < 0 || std::abs(getCurrentNormal().dot(normal)) > RBTriangle::flatCosine;
    if (!mayMeetCurrentTriangle(point1, normal, distance, isOnFace, s, t)) {
        m_triangles.reportPassedDistance(distance);
        return;
    }
    if (isOnFace)
        m_triangles.reportClosestFeature(RBTriangleContactManager::Feature::Face, 0, distance);
    else if (s < 0 || t < 0)
        m_triangles.reportClosestFeature(s_triangleFrame.transformToLocal(point1), distance);
    else
        m_triangles.reportClosestFeature(s, t, distance);

    if (distance <= s_maximumMovement)
        m_triangles.reportContact(point1, point2, normal, getRigidBody2(), getRBElement2()->getMaterial());
}

// The mesh is the union of its triangles, so a shape that meets none of them in this step meets the mesh in
// none. Each triangle is convex: an axis along which the triangle and the shape, swept through its travel,
// lie at least the tolerance apart keeps them apart all through the step. Besides the axis of the closing
// margin, those that most often part a swept shape from a flat triangle are the triangle's normal, and
// those across the travel and an edge, which part a shape from a crest that it passes over. The shape's
// reach along an axis grows by as much as its turn in the step can carry any of its points.
//
// A contact on the face, or on a flat edge or vertex, takes the face's normal, and stands for the plane
// that the triangle shares with its flat neighbours, which may give no contact of their own: a shape that
// slides off the triangle as it comes down lands on them. For such a contact only the axes that part the
// shape from them too are tried: the face's normal, and those across the travel and an edge that is known
// not to be flat. All is in the mesh's frame.
bool RBCustomTriangleMeshCollisionDetector::mayMeetCurrentTriangle(const Point& point1,
                                                                   const Direction& normal, float distance,
                                                                   bool isOnFace, float s, float t) const {
    const float tolerance = getCollisionEpsilon();
    if (!(distance >= tolerance && distance <= s_maximumMovement))
        return true;
    // A turn by an angle moves a point by no more than the angle times its distance from the axis, and an
    // axis through the shape's origin lies no farther from any point than the corner of its bounds.
    if (s_turnReach < 0) {
        AABB own;
        getRBElement2()->computeBounds(own, Frame());
        s_turnReach =
            s_objectTurn.getLength() * (Vector(own.getOrigin()).getLength() + own.getExtent().getLength());
    }
    const RBTriangle& rbTriangle = m_triangles.getCurrentTriangle()->getRBTriangle();
    const Triangle& triangle = rbTriangle.getTriangle();
    const Frame& shape = s_objectInTriangleFrame;
    const Vector travel = shape.transformToParent(s_objectShift);
    const auto sweptGapAlong = [&](const Vector& axis) {
        const float first = axis.dot(Vector(triangle.getVertex(0)));
        const float second = axis.dot(Vector(triangle.getVertex(1)));
        const float third = axis.dot(Vector(triangle.getVertex(2)));
        const float centre = axis.dot(Vector(shape.getOrigin()));
        const float shift = axis.dot(travel);
        const Vector inShape = shape.transformToLocal(axis);
        const float ahead = centre + getReachAlong(inShape) + std::max(shift, 0.f) + s_turnReach;
        const float behind = centre - getReachAlong(-inShape) + std::min(shift, 0.f) - s_turnReach;
        return std::max(behind - std::max({first, second, third}), std::min({first, second, third}) - ahead);
    };
    const auto parts = [&](const Vector& axis) {
        constexpr float leastSquaredLength = 1e-12f;
        const float squaredLength = axis.getLengthSquared();
        return squaredLength > leastSquaredLength &&
               sweptGapAlong(axis * (1 / std::sqrt(squaredLength))) >= tolerance;
    };
    if (parts(triangle.getEdge0().cross(triangle.getEdge1())))
        return false;

    if (!isOnFace && (s < 0 || t < 0))
        triangle.getSquaredDistanceTo(s_triangleFrame.transformToLocal(point1), &s, &t);
    const bool isAlone = !isOnFace && !isOnFaceOrFlatFeature(rbTriangle, s, t);
    if (isAlone &&
        !mayMeetWithin(s_triangleFrame.transformToLocal(Vector(normal)), travel, tolerance, sweptGapAlong))
        return false;
    // Edge k joins the two vertices whose numbers add up to k + 1. A source that knows no neighbours marks
    // no edge flat, and any may be.
    const bool knowsFlatEdges = rbTriangle.getFlatFeatures() != 0;
    const Vector edges[] = {triangle.getEdge0(), triangle.getEdge1(),
                            triangle.getVertex(2) - triangle.getVertex(1)};
    for (unsigned edge = 0; edge < 3; ++edge) {
        const bool mayBeFlat = !knowsFlatEdges || rbTriangle.isEdgeFlat(edge);
        if ((isAlone || !mayBeFlat) && parts(travel.cross(edges[edge])))
            return false;
    }
    return true;
}

void RBCustomTriangleMeshCollisionDetector::finish() {
    m_triangles.finish(s_timeStep);
    // The solver takes the rows one after the other, and the first of them take more of the load. In a fixed
    // order, that tilts a body lying on several contacts to one side, and the bodies stacked on it creep
    // down the tilt. Each taken first in turn, the contacts share the load evenly. An order changed every
    // step moves a resting body's friction between its contacts every step, and on a slope the body slips a
    // little each time: each order is kept for a while.
    constexpr unsigned stepsPerOrder = 30;
    m_triangles.getContactManager()->handOver(getRBElement1(), getRBElement2(),
                                              m_handOvers++ / stepsPerOrder);
}

void RBCustomTriangleMeshCollisionDetector::collectConstraints(Array<RBConstraint*>* contacts) {
    m_triangles.getContactManager()->collectConstraints(contacts);
}

void RBCustomTriangleMeshCollisionDetector::setVelocityTest(bool enabled) {
    m_triangles.getContactManager()->setVelocityScaling(enabled ? 1.f : 0.f);
}

} // namespace vek
