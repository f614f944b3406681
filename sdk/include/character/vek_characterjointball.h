#pragma once

#include "character/vek_characterjoint.h"

namespace vek {

/// Lets a bone swing within a cone, and twist about itself within a range.
class VEK_API CharacterJointBall : public CharacterJoint {
    VEK_ITEM(CharacterJointBall, CharacterJoint, 8014)

public:
    /// A joint without limits.
    explicit CharacterJointBall(float damping = 0);

    /// Keeps `boneVector`, the way the bone points at rest, within `coneAngle` of `coneAxis`. Both are in the
    /// parent bone's space. A twist range that is reversed, or a full turn or more, sets no limit.
    /// @{
    CharacterJointBall(const Direction& coneAxis, const Direction& boneVector, float coneAngle,
                       float twistAngle, float damping);
    CharacterJointBall(const Direction& coneAxis, const Direction& boneVector, float coneAngle,
                       float minTwist, float maxTwist, float damping);
    /// @}

    CharacterJointType getType() const override { return CharacterJointType::Ball; }

    const Direction& getBoneVector() const { return m_boneVector; }
    float getMinTwistLimitAngle() const { return m_minTwistLimitAngle; }
    float getMaxTwistLimitAngle() const { return m_maxTwistLimitAngle; }

    void reposition() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    void captureRestPose(const Frame& restPose) override;
    void onInteract(float dt) override;
    void collectConstraints(Array<RBConstraint*>* rows) override;
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void publishParameters(bool first) const override;

private:
    void limitTwist(float dt);
    void publishTwist(bool first) const;

    Direction m_boneVector;

    /// The middle of the twist range in the spaces of the parent bone and of body 1, and the direction in the
    /// child bone's space that is measured against it.
    Direction m_twistReference;
    Direction m_twistReference1;
    Direction m_twistReference2;

    /// Half the width of the range.
    float m_twistLimitAngle;
    float m_minTwistLimitAngle;
    float m_maxTwistLimitAngle;

    RBAngularConstraint m_twistRow;
};

} // namespace vek
