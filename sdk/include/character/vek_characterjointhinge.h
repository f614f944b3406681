#pragma once

#include "character/vek_characterjoint.h"

namespace vek {

/// Lets a bone bend about one axis, within a range. It uses the cone limit to keep the range.
class VEK_API CharacterJointHinge : public CharacterJoint {
    VEK_ITEM(CharacterJointHinge, CharacterJoint, 8015)

public:
    /// The axis is in the parent bone's space, and the bend counts right-handedly from the rest pose. A range
    /// that is reversed, or a full turn or more, sets no limit.
    /// @{
    CharacterJointHinge(const Direction& axis, float damping);
    CharacterJointHinge(const Direction& axis, float minBend, float maxBend, float damping);
    /// @}

    CharacterJointType getType() const override { return CharacterJointType::Hinge; }

    const Direction& getAxis() const { return m_axis; }

    /// A new range takes effect only when the joint is next attached to a bone.
    /// @{
    void setMinBend(float angle);
    void setMaxBend(float angle);
    float getMinBend() const { return m_minBend; }
    float getMaxBend() const { return m_maxBend; }
    /// @}

    void reposition() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    CharacterJointHinge() : CharacterJointHinge(Direction(), 0) {}

    void captureRestPose(const Frame& restPose) override;
    void onInteract(float dt) override;
    void collectConstraints(Array<RBConstraint*>* rows) override;
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void publishParameters(bool first) const override;

private:
    void alignAxes();
    void publishHinge(bool first) const;

    /// In the spaces of the parent bone, body 1 and the child bone.
    Direction m_axis;
    Direction m_axis1;
    Direction m_axis2;

    float m_minBend;
    float m_maxBend;

    RBAngularConstraint m_hingeRows[2];
};

} // namespace vek
