#pragma once

#include "vek_action.h"
#include "vek_array.h"
#include "vek_frame.h"

namespace vek {

class Character;

/// Holds an animation target, a strength and a maximum angular velocity for each bone of a character, and
/// writes them into the bones in every step in which the character is awake.
///
/// Insertion starts them off with each bone's present frame, strength and limit, so set them afterwards. The
/// indices are those of `Character::getBone` and are not checked. The character's bones must stay the same
/// while the animator is inserted. It is not saved.
class VEK_API CharacterAnimator : public Action {
    VEK_ITEM(CharacterAnimator, Action, 8012)

public:
    explicit CharacterAnimator(Character* character);

    /// In the space of the bone's parent. A rotation alone leaves the target's origin as it is.
    /// @{
    void setTarget(int bone, const Frame& frame) { m_targets[bone] = frame; }
    void setTarget(int bone, const Matrix& rotation) { m_targets[bone].setBase(rotation); }
    const Frame& getTarget(int bone) const { return m_targets[bone]; }
    /// @}

    /// See `Bone::setAnimationStrength`. Without an index, for all bones.
    /// @{
    void setStrength(float strength);
    void setStrength(int bone, float strength) { m_strengths[bone] = strength; }
    float getStrength(int bone) const { return m_strengths[bone]; }
    /// @}

    /// See `Bone::setMaximumAngularVelocity`. Without an index, for all bones.
    /// @{
    void setMaximumAngularVelocity(float speed);
    void setMaximumAngularVelocity(int bone, float speed) { m_maximumAngularVelocities[bone] = speed; }
    float getMaximumAngularVelocity(int bone) const { return m_maximumAngularVelocities[bone]; }
    /// @}

    /// A factor on all strengths; 1 at first.
    void setMasterStrength(float factor);
    float getMasterStrength() const { return m_masterStrength; }

    /// The angle between the bone and its target, in radians.
    float getDeviation(int bone) const;

    void onInsert() override;
    void onRemove() override;
    void onUpdate(float dt) override;

protected:
    CharacterAnimator() : CharacterAnimator(nullptr) {}

private:
    Character* getCharacter() const;
    void forgetBones();

    Array<Frame> m_targets;
    Array<float> m_strengths;
    Array<float> m_maximumAngularVelocities;
    float m_masterStrength = 1;
};

} // namespace vek
