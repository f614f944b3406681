/*
 * Lets two bodies slide along an axis without turning against each other. Three angular rows hold
 * the orientation recorded in m_relativeFrame, and two linear rows cancel any offset sideways to
 * the axis. The angular rows keep world axes from insertion on, whereas the linear ones follow
 * body 1's triad and are aimed in every step.
 */
#include "rigidbody/vek_rbprismaticjoint.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBPrismaticJoint::RBPrismaticJoint() {
    announcePrismatic();
}

// Besides point and axis, the current pose of body 1 relative to body 2 is recorded as the
// orientation to keep.
RBPrismaticJoint::RBPrismaticJoint(RigidBody* body1, RigidBody* body2, const Point& point,
                                   const Direction& axis, bool blockInteractions)
    : RBAxialJoint(body1, body2, point, axis, blockInteractions),
      m_relativeFrame(getFrame2().transformToLocal(getFrame1())) {
    announcePrismatic();
}

RBPrismaticJoint::RBPrismaticJoint(RigidBody* body1, RigidBody* body2, const Point& localPoint1,
                                   const Point& localPoint2, const Direction& localAxis1,
                                   const Direction& localAxis2, bool blockInteractions)
    : RBAxialJoint(body1, body2, localPoint1, localPoint2, localAxis1, localAxis2, blockInteractions),
      m_relativeFrame(getFrame2().transformToLocal(getFrame1())) {
    announcePrismatic();
}

// collectOwnRows does not list the point rows, so announce does not reach them and they are added
// by hand. onInsert attaches them to the bodies separately for the same reason.
void RBPrismaticJoint::announcePrismatic() {
    announce();
    RemoteDebug::addChild(this, &m_pointRows[0], RemoteDebug::detailMask);
    RemoteDebug::addChild(this, &m_pointRows[1], RemoteDebug::detailMask);
}

void RBPrismaticJoint::onInsert() {
    for (RBPointConstraint& row : m_pointRows)
        attachToBodies(row);
    setWorldAxes(m_angularRows);
    // Has to be the axial version and not RBJoint's: it derives the perpendiculars that onInteract
    // uses as row axes.
    RBAxialJoint::onInsert();
}

void RBPrismaticJoint::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    const Vector orientationError = getOrientationError(getFrame1(), getFrame2(), m_relativeFrame);
    for (int i = 0; i < 3; ++i) {
        m_angularRows[i].setConstraintError(orientationError[i]);
        handOverBreakable(m_angularRows[i], getAngularBreakThreshold());
    }

    // Both bodies are measured along body 1's perpendiculars: body 2's may stand at any angle to them.
    const Triad triad = getTriad1();
    const Vector separation = getAnchors().getSeparation();
    for (int i = 0; i < 2; ++i) {
        setAxes(m_linearRows[i], triad.across[i]);
        // Only the sideways part counts. With the axis along x, perpendiculars y and z, and a
        // separation of (5,0.2,-0.1), the errors are 0.2 and -0.1, while the 5 along the axis
        // stays free.
        m_linearRows[i].setConstraintError(triad.across[i].dot(separation));
        handOverBreakable(m_linearRows[i], getLinearBreakThreshold());
    }
}

void RBPrismaticJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    appendRows(rows, m_angularRows);
    appendRows(rows, m_linearRows);
}

void RBPrismaticJoint::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    writeAnchorsAndThresholds(out);
    out->writeFrame(m_relativeFrame);
    writeTriads(out);
}

// The relative frame sits between the thresholds and the triads, so RBAxialJoint::serialize cannot
// stand in for this one.
void RBPrismaticJoint::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    readAnchorsAndThresholds(in);
    m_relativeFrame = in->readFrame();
    readTriads(in);
    publishParameters(false);
}

} // namespace vek
