/*
 * Leaves the child one free rotation, about the hinge axis, and limits it to a range of bend.
 * alignAxes() keeps the axes of the two bodies together with two angular rows, while the range
 * itself is enforced by the base joint's cone, which captureRestPose() sets up from the bend
 * limits. The base class must therefore run first in each step, and the axis has to be brought
 * into body 1's frame by reposition() beforehand.
 */
#include "character/vek_characterjointhinge.h"

#include "rigidbody/joints/vek_jointrows.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {
namespace {

/// The first of the coordinate axes along which `direction` is shortest.
Vector leastAlignedAxis(const Direction& direction) {
    // For (0.9, 0.1, 0.4) the y axis is chosen. The smallest component of a unit vector is at most
    // about 0.58, so the cross product with the chosen axis stays well away from zero.
    const Vector size = direction.abs();
    int least = size[0] > size[1] ? 1 : 0;
    if (size[least] > size[2])
        least = 2;
    return Matrix::identity().getColumnVector(least);
}

} // namespace

CharacterJointHinge::CharacterJointHinge(const Direction& axis, float damping)
    : CharacterJointHinge(axis, -pi, pi, damping) {}

CharacterJointHinge::CharacterJointHinge(const Direction& axis, float minBend, float maxBend, float damping)
    : CharacterJoint(damping), m_axis(axis), m_minBend(minBend), m_maxBend(maxBend) {
    announce();
}

// The cone that enforces the range is derived in captureRestPose(), so a new limit takes effect
// when the pose is next captured.
void CharacterJointHinge::setMinBend(float angle) {
    m_minBend = angle;
    VEK_REPUBLISH(this, "Bend min", m_minBend);
}

void CharacterJointHinge::setMaxBend(float angle) {
    m_maxBend = angle;
    VEK_REPUBLISH(this, "Bend max", m_maxBend);
}

// A spoke of the child moves in the plane of the hinge, where a cone around the middle of the range is just
// that range.
void CharacterJointHinge::captureRestPose(const Frame& restPose) {
    const Direction spoke(leastAlignedAxis(m_axis).cross(m_axis));
    m_axis2 = restPose.transformToLocal(m_axis);
    setConeLimitAngle((m_maxBend - m_minBend) * 0.5f);
    // For a bend from 0 to 1.5, the cone has an angle of 0.75 and its axis is the spoke turned by
    // 0.75. The spoke at rest then lies on the cone's edge, at the lower limit.
    m_coneLimitDirection = spoke.rotate(m_axis * ((m_minBend + m_maxBend) * 0.5f));
    m_boneDirection2 = restPose.transformToLocal(spoke);
    VEK_REPUBLISH(this, "Cone axis", m_coneLimitDirection);
    VEK_REPUBLISH(this, "Bone vector", m_boneDirection2);
}

void CharacterJointHinge::reposition() {
    CharacterJoint::reposition();
    if (isBound())
        m_axis1 = toBody1(m_axis);
}

void CharacterJointHinge::onInteract(float dt) {
    CharacterJoint::onInteract(dt);
    if (canAct())
        alignAxes();
}

void CharacterJointHinge::alignAxes() {
    const Direction axis1 = getFrame1().transformToParent(m_axis1);
    // The length of this vector is the sine of the angle between the axes, and its direction is
    // the axis of the tilt.
    const Vector misalignment = axis1.cross(getFrame2().transformToParent(m_axis2));
    const Matrix base = Matrix::createONBase(axis1);

    for (int i = 0; i < 2; ++i) {
        // The first column is skipped, as a row along the hinge axis would block the bend itself.
        const Direction across(base.getColumnVector(i + 1));
        RBAngularConstraint& row = m_hingeRows[i];
        setAxes(row, across);
        // The arcsine turns the sine back into an angle: a tilt of 0.1 about this direction gives
        // about 0.0998 and then 0.1 again.
        row.setConstraintError(clampedAsin(across.dot(misalignment)));
        handOver(row);
    }
    markInUse(HingeRows);
}

void CharacterJointHinge::collectConstraints(Array<RBConstraint*>* rows) {
    CharacterJoint::collectConstraints(rows);
    if (isInUse(HingeRows))
        appendRows(*rows, m_hingeRows);
}

// The hinge rows are listed even when unmarked, so that they have bodies before alignAxes() first
// uses them.
void CharacterJointHinge::collectOwnRows(Array<RBConstraint*>& rows) {
    CharacterJoint::collectOwnRows(rows);
    appendRows(rows, m_hingeRows);
}

void CharacterJointHinge::publishParameters(bool first) const {
    CharacterJoint::publishParameters(first);
    publishHinge(first);
}

void CharacterJointHinge::publishHinge(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Hinge axis", m_axis);
    VEK_WRITE_PARAMETER(this, first, "Bend min", m_minBend);
    VEK_WRITE_PARAMETER(this, first, "Bend max", m_maxBend);
    VEK_WRITE_PARAMETER(this, first, "Bone vector", m_boneDirection2);
}

void CharacterJointHinge::serialize(SerializeOutputAdapter* out) {
    CharacterJoint::serialize(out);
    for (const Direction& axis : {m_axis, m_axis1, m_axis2})
        out->writeVector(axis);
    out->writeReal(m_minBend);
    out->writeReal(m_maxBend);
}

void CharacterJointHinge::serialize(SerializeInputAdapter* in) {
    CharacterJoint::serialize(in);
    for (Direction* axis : {&m_axis, &m_axis1, &m_axis2})
        axis->set(in->readVector());
    m_minBend = in->readReal();
    m_maxBend = in->readReal();
    // Publishes just the hinge's values, now that they have been read.
    publishHinge(false);
}

} // namespace vek
