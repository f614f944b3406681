/*
 * Adds a twist limit to the cone of the base joint. The twist range is kept as half its width
 * around its middle, and captureRestPose() turns the parent's reference direction to that middle,
 * so limitTwist() can test a lopsided range with the same limitAngle() that serves the cone.
 * References on the parent's side go from world space to body 1 in reposition(), while those on
 * the child's side are fixed in the bone's frame at capture.
 */
#include "character/vek_characterjointball.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

// The angle between two directions is at most pi, so a cone of two pi lies beyond any swing.
CharacterJointBall::CharacterJointBall(float damping)
    : CharacterJointBall(Direction(), Direction(), twoPi, pi, damping) {}

CharacterJointBall::CharacterJointBall(const Direction& coneAxis, const Direction& boneVector,
                                       float coneAngle, float twistAngle, float damping)
    : CharacterJointBall(coneAxis, boneVector, coneAngle, -twistAngle, twistAngle, damping) {}

CharacterJointBall::CharacterJointBall(const Direction& coneAxis, const Direction& boneVector,
                                       float coneAngle, float minTwist, float maxTwist, float damping)
    : CharacterJoint(damping),
      m_boneVector(boneVector),
      m_twistLimitAngle((maxTwist - minTwist) * 0.5f),
      m_minTwistLimitAngle(minTwist),
      m_maxTwistLimitAngle(maxTwist) {
    // This member belongs to the base class, so the initializer list can't set it.
    m_coneLimitDirection = coneAxis;
    announce();
    setConeLimitAngle(coneAngle);
}

void CharacterJointBall::captureRestPose(const Frame& restPose) {
    m_boneDirection2 = restPose.transformToLocal(m_boneVector);

    // The swing from the cone's axis to the bone leaves this direction alone, so the rest pose has no twist.
    Direction across(m_coneLimitDirection.cross(m_boneVector));
    // A bone along the cone's axis gives no cross product, and any direction perpendicular to the
    // axis then serves as the reference.
    if (across.isZero())
        across.set(Matrix::createONBase(m_coneLimitDirection).getColumnVector(1));

    // A range from -0.2 to 0.6 has its middle at 0.2 and a half width of 0.4. With the parent's
    // reference turned by 0.2, an angle of up to 0.4 between the references covers exactly that
    // range.
    const float middle = (m_minTwistLimitAngle + m_maxTwistLimitAngle) * 0.5f;
    m_twistReference = across.rotate(m_coneLimitDirection * middle);
    m_twistReference2 = restPose.transformToLocal(across);
    VEK_REPUBLISH(this, "Bone vector", m_boneDirection2);
}

void CharacterJointBall::reposition() {
    CharacterJoint::reposition();
    if (isBound())
        m_twistReference1 = toBody1(m_twistReference);
}

void CharacterJointBall::onInteract(float dt) {
    // The base call comes first because it clears the marks, including the one that limitTwist()
    // sets.
    CharacterJoint::onInteract(dt);
    if (canAct() && isLimit(m_twistLimitAngle))
        limitTwist(dt);
}

// The twist is what remains between the references once the parent's has followed the bone's swing.
void CharacterJointBall::limitTwist(float dt) {
    const Direction coneAxis = getFrame1().transformToParent(m_coneDirection1);
    const Direction bone = getFrame2().transformToParent(m_boneDirection2);
    const Direction swingAxis(coneAxis.cross(bone));

    Direction reference1 = getFrame1().transformToParent(m_twistReference1);
    // Gives the parent's reference the same swing as the bone, so that swing doesn't count as
    // twist. With the cone's axis along z and the bone swung to x, the swing is about y, and a
    // reference along y stays where it is.
    if (!swingAxis.isZero())
        reference1 = reference1.rotate(swingAxis * coneAxis.getAngleTo(bone));
    const Direction reference2 = getFrame2().transformToParent(m_twistReference2);

    if (limitAngle(m_twistRow, reference1, reference2, m_twistLimitAngle, dt))
        markInUse(TwistRow);
}

void CharacterJointBall::collectConstraints(Array<RBConstraint*>* rows) {
    CharacterJoint::collectConstraints(rows);
    if (isInUse(TwistRow))
        rows->append(&m_twistRow);
}

// Without the twist row here, updateProperties() would leave it without bodies.
void CharacterJointBall::collectOwnRows(Array<RBConstraint*>& rows) {
    CharacterJoint::collectOwnRows(rows);
    rows.append(&m_twistRow);
}

void CharacterJointBall::publishParameters(bool first) const {
    CharacterJoint::publishParameters(first);
    publishTwist(first);
}

// Kept apart from publishParameters() so that reading can publish these values alone, the base
// class having already published its own.
void CharacterJointBall::publishTwist(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Twist angle", m_twistLimitAngle);
    VEK_WRITE_PARAMETER(this, first, "Twist min", m_minTwistLimitAngle);
    VEK_WRITE_PARAMETER(this, first, "Twist max", m_maxTwistLimitAngle);
    VEK_WRITE_PARAMETER(this, first, "Bone vector", m_boneDirection2);
}

void CharacterJointBall::serialize(SerializeOutputAdapter* out) {
    CharacterJoint::serialize(out);
    // The base class's data comes first and the order must match the reader's.
    for (const Direction& direction : {m_twistReference, m_twistReference1, m_twistReference2, m_boneVector})
        out->writeVector(direction);
    for (float angle : {m_twistLimitAngle, m_minTwistLimitAngle, m_maxTwistLimitAngle})
        out->writeReal(angle);
}

void CharacterJointBall::serialize(SerializeInputAdapter* in) {
    CharacterJoint::serialize(in);
    for (Direction* direction : {&m_twistReference, &m_twistReference1, &m_twistReference2, &m_boneVector})
        direction->set(in->readVector());
    for (float* angle : {&m_twistLimitAngle, &m_minTwistLimitAngle, &m_maxTwistLimitAngle})
        in->readReal(*angle);
    publishTwist(false);
}

} // namespace vek
