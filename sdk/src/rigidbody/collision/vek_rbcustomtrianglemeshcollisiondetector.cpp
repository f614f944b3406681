#include "rigidbody/vek_rbcustomtrianglemeshcollisiondetector.h"

#include "rigidbody/vek_rbcontactconstraint.h"

namespace vek {

Frame RBCustomTriangleMeshCollisionDetector::s_triangleFrame;
Frame RBCustomTriangleMeshCollisionDetector::s_objectFrame;
Frame RBCustomTriangleMeshCollisionDetector::s_objectInTriangleFrame;
float RBCustomTriangleMeshCollisionDetector::s_maximumMovement = 0;
float RBCustomTriangleMeshCollisionDetector::s_timeStep = 0;
Vector RBCustomTriangleMeshCollisionDetector::s_objectShift;
Vector RBCustomTriangleMeshCollisionDetector::s_objectTurn;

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
    if (distance < 0 || std::abs(getCurrentNormal().dot(normal)) > RBTriangle::flatCosine)
        m_triangles.reportClosestFeature(RBTriangleContactManager::Feature::Face, 0, distance);
    else if (s < 0 || t < 0)
        m_triangles.reportClosestFeature(s_triangleFrame.transformToLocal(point1), distance);
    else
        m_triangles.reportClosestFeature(s, t, distance);

    if (distance <= s_maximumMovement)
        m_triangles.reportContact(point1, point2, normal, getRigidBody2(), getRBElement2()->getMaterial());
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
