/*
 * Holds a child bone's body to the body that carries its parent. setChildBone() captures the rest
 * pose, updateProperties() finds the two bodies and binds the rows to them, and reposition()
 * brings the world space anchor and cone axis into body 1's frame. In each step onInteract()
 * prepares the rows and marks the optional groups that apply, and collectConstraints() passes on
 * the point rows and the marked groups.
 */
#include "character/vek_characterjoint.h"

#include "character/vek_bone.h"
#include "character/vek_characterrigidbody.h"
#include "rigidbody/joints/vek_jointrows.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_flushableobjectagent.h"

#include <algorithm>
#include <utility>

namespace vek {
namespace {

/// The part of the way to its animation target that a bone tries to turn in one step.
constexpr float driveRate = 0.4f;

} // namespace

CharacterJoint::CharacterJoint(float damping) : m_damping(damping) {
    setBlockInteractions(true);
}

void CharacterJoint::setDamping(float damping) {
    m_damping = damping;
    VEK_REPUBLISH(this, "Damping", m_damping);
}

void CharacterJoint::setConeLimitAngle(float angle) {
    m_coneLimitAngle = angle;
    VEK_REPUBLISH(this, "Cone angle", m_coneLimitAngle);
}

// Bones and bodies

void CharacterJoint::setChildBone(Bone* bone) {
    // The flag is used up here, so a pose that was read survives just the first call after
    // reading. A later call captures the pose anew.
    const bool keepRestPose = std::exchange(m_restPoseWasRead, false);
    m_childBone = bone;
    m_parentBone = bone ? bone->getParent() : nullptr;
    if (!bone) {
        // The input serialize() takes a nonzero m_point1 as a sign of attachment, so a detached
        // joint has to clear it.
        m_jointPosition = m_point1 = m_point2 = Point();
        unbind();
    } else if (!keepRestPose) {
        m_jointPosition = bone->getFrame().getOrigin();
        captureRestPose(bone->getFrame());
    }
}

void CharacterJoint::unbind() {
    setEntity1(nullptr);
    setEntity2(nullptr);
}

void CharacterJoint::updateProperties() {
    // The carrier supplies body 1 and may be another bone than m_parentBone, whose own frame and
    // velocity still steer the animation.
    const Bone* carrier = m_parentBone ? m_parentBone->getParentSimulatedBone() : nullptr;
    if (!carrier || !m_childBone)
        return;
    setEntity1(carrier->getRigidBody());
    setEntity2(m_childBone->getRigidBody());
    if (!hasBodies())
        return;

    static Scratch<Array<RBConstraint*>> scratch;
    Array<RBConstraint*>& rows = scratch.take();
    // This includes rows not in use, and those of subclasses, since a later step may hand over any
    // of them without binding it first.
    collectOwnRows(rows);
    for (RBConstraint* row : rows)
        attachToBodies(*row);
    setWorldAxes(m_pointRows);
    // driveToTarget() reads the axes of these rows but doesn't set them, so they depend on this
    // call.
    setWorldAxes(m_driveRows);

    m_point2 = getFrame2().transformToLocal(m_childBone->getAbsoluteFrame().getOrigin());
    reposition();
}

void CharacterJoint::reposition() {
    if (!isBound())
        return;
    m_point1 = toBody1(m_jointPosition);
    m_coneDirection1 = toBody1(m_coneLimitDirection);
}

const Frame& CharacterJoint::getParentFrame() const {
    return m_parentBone->getAbsoluteFrame();
}

void CharacterJoint::onInsert() {
    // The flag is set before the base class runs and cleared after leaveEngine(), so both run with
    // the joint marked as inserted.
    m_inserted = true;
    RBJoint::onInsert();
}

void CharacterJoint::onRemove() {
    leaveEngine();
    m_inserted = false;
}

// Rows

void CharacterJoint::onInteract(float dt) {
    // Cleared before the early return, so that a joint that can't act keeps no marks from the last
    // step. Overrides must call this method before they mark rows of their own.
    m_rowsInUse = 0;
    if (!canAct())
        return;
    holdPoints();
    // driveToTarget() divides by dt, so a step of zero length must not reach it.
    if (m_childBone->getAnimationStrength() > 0 && dt > 0)
        driveToTarget(dt);
    if (isLimit(m_coneLimitAngle))
        limitCone(dt);
    if (m_damping > 0)
        damp(dt);
}

// Both anchors are drawn to the midpoint between them. With anchors at x = 0 and x = 0.2, the rows
// act at 0.1 and the error vector is (0.1, 0, 0), split among the axes. A gap too small to give a
// direction falls back to the default matrix.
void CharacterJoint::holdPoints() {
    const Point point1 = getFrame1().transformToParent(m_point1);
    const Vector halfGap = (getFrame2().transformToParent(m_point2) - point1) * 0.5f;
    const Point midpoint = point1 + halfGap;
    const Vector animatedVelocity = m_parentBone->getVirtualVelocity(point1);
    const Matrix axes = halfGap.getLengthSquared() > epsilon ? Matrix::createONBase(halfGap) : Matrix();

    for (int i = 0; i < 3; ++i) {
        const Vector axis = axes.getColumnVector(i);
        RBPointConstraint& row = m_pointRows[i];
        row.setAxis(axis);
        row.setPoint(midpoint);
        row.setTarget(animatedVelocity.dot(axis));
        row.setConstraintError(halfGap.dot(axis));
        handOver(row);
    }
}

// Computes the angular velocity that would reach the target within this step and asks for a part
// of it. A remaining turn of 0.1 about a row's axis with dt = 0.02 gives 5, times 0.4 is 2; a
// maximum of 1.5 makes the row's target -1.5. The maximum holds for each axis, not for the
// combined speed.
void CharacterJoint::driveToTarget(float dt) {
    const Frame target = getParentFrame().transformToParent(m_childBone->getAnimationTarget());
    const Vector velocity = getFrame2().getBase().getRotationVectorTo(target.getBase()) * (1 / dt);
    const float maximumSpeed = m_childBone->getMaximumAngularVelocity();
    const float strength = m_childBone->getAnimationStrength();

    for (RBAngularConstraint& row : m_driveRows) {
        const float speed = driveRate * velocity.dot(row.getAxis1());
        row.setTarget(-std::max(std::min(speed, maximumSpeed), -maximumSpeed));
        handOver(row, -strength, strength);
    }
    markInUse(DriveRows);
}

void CharacterJoint::limitCone(float dt) {
    if (limitAngle(m_coneRow, getFrame1().transformToParent(m_coneDirection1),
                   getFrame2().transformToParent(m_boneDirection2), m_coneLimitAngle, dt))
        markInUse(ConeRow);
}

bool CharacterJoint::limitAngle(RBAngularConstraint& row, const Direction& direction1,
                                const Direction& direction2, float limit, float dt) const {
    // Turning body 2 about this axis brings the directions together.
    const Direction axis(direction2.cross(direction1));
    // Equal or opposite directions have a zero cross product, which leaves no axis to turn about.
    if (axis.isZero())
        return false;

    const float angle = direction1.getAngleTo(direction2);
    // Predicts the angle, so the row acts before the limit is passed. At an angle of 0.5, moving
    // apart at 3 with dt = 0.02, the result is 0.56, which triggers a limit of 0.52.
    const float angleAfterStep = angle - axis.dot(getRelativeAngularVelocity()) * dt;
    // Written as a negated comparison so that a NaN angle also ends here, without a row.
    if (!(angleAfterStep + getRigidBodyModule()->getCollisionEpsilon() >= limit))
        return false;

    setAxes(row, axis);
    // Positive while there is room left, negative beyond the limit. The magnitude range from zero
    // up lets the row push in one direction only.
    row.setConstraintError(limit - angle);
    handOver(row, 0, maxFloat);
    return true;
}

// The row tries to stop the rotation, with no more than the impulse that a damper delivers in one step.
void CharacterJoint::damp(float dt) {
    const Direction spin(getRelativeAngularVelocity());
    if (spin.isZero())
        return;
    // A spin of 4 with a damping of 0.5 and dt = 0.02 allows an impulse of 0.04 either way.
    const float impulse = std::abs(spin.getOriginalLength() * m_damping * dt);
    setAxes(m_dampingRow, spin);
    m_dampingRow.setConstraintError(0);
    handOver(m_dampingRow, -impulse, impulse);
    markInUse(DampingRow);
}

Vector CharacterJoint::getRelativeAngularVelocity() const {
    return getRigidBody2()->getAngularVelocity() - getRigidBody1()->getAngularVelocity();
}

void CharacterJoint::collectConstraints(Array<RBConstraint*>* rows) {
    appendRows(*rows, m_pointRows);
    if (isInUse(DriveRows))
        appendRows(*rows, m_driveRows);
    if (isInUse(ConeRow))
        rows->append(&m_coneRow);
    if (isInUse(DampingRow))
        rows->append(&m_dampingRow);
}

// An override must append its own rows too, or updateProperties() won't give them bodies.
void CharacterJoint::collectOwnRows(Array<RBConstraint*>& rows) {
    appendRows(rows, m_pointRows);
    appendRows(rows, m_driveRows);
    rows.append(&m_coneRow);
    rows.append(&m_dampingRow);
}

// Records

void CharacterJoint::publishParameters(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Damping", m_damping);
    VEK_WRITE_PARAMETER(this, first, "Cone angle", m_coneLimitAngle);
    VEK_WRITE_PARAMETER(this, first, "Cone axis", m_coneLimitDirection);
}

void CharacterJoint::serialize(SerializeOutputAdapter* out) {
    RBJoint::serialize(out);
    // The reader takes the values in this same order, m_reservedPoint included.
    for (const Point& point : {m_jointPosition, m_point1, m_point2, m_reservedPoint})
        out->writePoint(point);
    out->writeReal(m_damping);
    for (const Direction& direction : {m_coneLimitDirection, m_coneDirection1, m_boneDirection2})
        out->writeVector(direction);
    out->writeReal(m_coneLimitAngle);
}

void CharacterJoint::serialize(SerializeInputAdapter* in) {
    RBJoint::serialize(in);
    for (Point* point : {&m_jointPosition, &m_point1, &m_point2, &m_reservedPoint})
        in->readPoint(*point);
    m_damping = in->readReal();
    for (Direction* direction : {&m_coneLimitDirection, &m_coneDirection1, &m_boneDirection2})
        direction->set(in->readVector());
    m_coneLimitAngle = in->readReal();
    // The qualified call bypasses overrides, whose members haven't been read yet at this point.
    // Subclasses publish theirs after reading them.
    CharacterJoint::publishParameters(false);

    // Only a joint that has been attached has bodies, or a place on one. The clone of a joint alone is meant
    // for another bone, with a rest pose of its own.
    m_restPoseWasRead = (hasBodies() || m_point1 != Point()) && !in->isCloningAdapter();
}

} // namespace vek
