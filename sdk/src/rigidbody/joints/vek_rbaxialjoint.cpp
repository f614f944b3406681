/*
 * Keeps the axes of two bodies parallel and stores the geometry that derived joints build on. Each
 * body has a triad in its own coordinates: an axis and two perpendiculars to it. The constructors
 * fill in the axes alone, and onInsert completes the triads through the setters, so a derived
 * class that overrides onInsert must still call this one. In each step the derived onInteract
 * brings body 1's triad into the world and passes it to alignAxes with two angular rows.
 */
#include "rigidbody/vek_rbaxialjoint.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "rigidbody/vek_rbangularconstraint.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

// The axis and its perpendicular are unit vectors at a right angle, so their cross product also
// has length 1. With axis (0,0,1) and perpendicular (1,0,0), across[1] becomes (0,1,0).
RBAxialJoint::Triad RBAxialJoint::Triad::around(const Direction& axis) {
    const Direction perpendicular = axis.getPerpendicular();
    return {axis, {perpendicular, Direction(axis.cross(perpendicular), true)}};
}

RBAxialJoint::Triad RBAxialJoint::Triad::transformToParent(const Frame& frame) const {
    return {frame.transformToParent(axis),
            {frame.transformToParent(across[0]), frame.transformToParent(across[1])}};
}

// Both bodies must be non-null, because their frames are read here. One world point and one world
// axis are expressed in each body's coordinates, so the poses at construction satisfy the joint.
RBAxialJoint::RBAxialJoint(RigidBody* body1, RigidBody* body2, const Point& point, const Direction& axis,
                           bool blockInteractions)
    : RBAxialJoint(body1, body2, body1->getFrame().transformToLocal(point),
                   body2->getFrame().transformToLocal(point), body1->getFrame().transformToLocal(axis),
                   body2->getFrame().transformToLocal(axis), blockInteractions) {}

RBAxialJoint::RBAxialJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1,
                           const Point& localPoint2, const Direction& localAxis1, const Direction& localAxis2,
                           bool blockInteractions)
    : RBLockingJoint(body1, body2, localPoint1, localPoint2, blockInteractions) {
    m_localTriad1.axis = localAxis1;
    m_localTriad2.axis = localAxis2;
}

void RBAxialJoint::setLocalAxis1(const Direction& axis) {
    m_localTriad1 = Triad::around(axis);
    VEK_REPUBLISH(this, "Axis 1", getLocalAxis1());
}

void RBAxialJoint::setLocalAxis2(const Direction& axis) {
    m_localTriad2 = Triad::around(axis);
    VEK_REPUBLISH(this, "Axis 2", getLocalAxis2());
}

void RBAxialJoint::onInsert() {
    // Derives the perpendiculars, which constructors leave out and a snapshot may have wrong.
    setLocalAxis1(getLocalAxis1());
    setLocalAxis2(getLocalAxis2());
    RBJoint::onInsert();
}

// The tilt is perpendicular to body 1's axis, so two rows along the perpendiculars cover it and
// turning about the axis stays free. With body 1's axis (0,0,1), body 2's axis (0,0.1,0.995) and
// across[0] = (1,0,0), the tilt is (-0.1,0,0): row 0 gets about -0.1 rad and row 1 gets 0.
void RBAxialJoint::alignAxes(std::span<RBAngularConstraint, 2> rows, const Triad& triad1) {
    // The cross product points along the axis of the tilt, and its length is the sine of the tilt.
    const Vector tilt = triad1.axis.cross(getFrame2().transformToParent(getLocalAxis2()));
    for (unsigned i = 0; i < 2; ++i) {
        setAxes(rows[i], triad1.across[i]);
        rows[i].setConstraintError(clampedAsin(triad1.across[i].dot(tilt)));
        handOverBreakable(rows[i], getAngularBreakThreshold());
    }
}

void RBAxialJoint::publishParameters(bool first) const {
    publishAnchors(first);
    VEK_WRITE_PARAMETER(this, first, "Axis 1", getLocalAxis1());
    VEK_WRITE_PARAMETER(this, first, "Axis 2", getLocalAxis2());
    publishThresholds(first);
}

// The order is axis, across[0], across[1], for body 1 and then body 2. readTriads must walk the
// same order, or the vectors end up in the wrong members.
void RBAxialJoint::writeTriads(SerializeOutputAdapter* out) const {
    for (const Triad* triad : {&m_localTriad1, &m_localTriad2}) {
        for (const Direction& direction : {triad->axis, triad->across[0], triad->across[1]})
            out->writeVector(direction);
    }
}

void RBAxialJoint::readTriads(SerializeInputAdapter* in) {
    for (Triad* triad : {&m_localTriad1, &m_localTriad2}) {
        for (Direction* direction : {&triad->axis, &triad->across[0], &triad->across[1]})
            direction->set(in->readVector());
    }
}

void RBAxialJoint::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    writeAnchorsAndThresholds(out);
    writeTriads(out);
}

void RBAxialJoint::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    readAnchorsAndThresholds(in);
    readTriads(in);
    // The readers fill the members without going through the setters, so the debugger learns the
    // loaded values here.
    publishParameters(false);
}

} // namespace vek
