#pragma once

#include "rigidbody/vek_rbpointconstraint.h"
#include "vek_action.h"
#include "vek_array.h"
#include "vek_direction.h"

namespace vek {

class Bone;

/// Carries a simulated bone at a height above the rigid bodies below it, on a damped spring that only pushes.
///
/// The height is that of the origin of the bone's body. What the lock measures at the end of one step acts in
/// the next. Remove the lock before deleting its character. It is not saved.
class VEK_API CharacterHeightLock : public Action {
    VEK_ITEM(CharacterHeightLock, Action, 8011)

public:
    CharacterHeightLock(Bone* bone, const Direction& downVector, float height, float k, float d);

    void setHeight(float height);
    float getHeight() const { return m_height; }

    /// The force per unit of missing height.
    void setK(float k);
    float getK() const { return m_k; }

    /// The force per unit of sinking speed.
    void setD(float d);
    float getD() const { return m_d; }

    /// In world space.
    void setDownVector(const Direction& down);
    const Direction& getDownVector() const { return m_downVector; }

    /// The distance along the down vector to the nearest body, or -1. The bodies that the character had when
    /// the lock was inserted do not count. `hitBody` may be null, and is written only on a hit.
    float getDistanceToGround(RigidBody** hitBody) const;

    void onInsert() override;
    void onRemove() override;
    void onUpdate(float dt) override;

protected:
    CharacterHeightLock() : CharacterHeightLock(nullptr, Direction(), 0, 0, 0) {}

private:
    void support(RigidBody* body, RigidBody* ground, float sag, float dt);

    Bone* m_bone;
    float m_height;
    float m_k;
    float m_d;
    Direction m_downVector;
    Array<RigidBody*> m_ignoredBodies;
    RBPointConstraint m_springRow;
    RBPointConstraint m_dampingRow;
};

} // namespace vek
