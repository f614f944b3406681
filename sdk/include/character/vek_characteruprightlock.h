#pragma once

#include "vek_action.h"
#include "vek_direction.h"

#include <memory>

namespace vek {

class Bone;
class RBAngularSpringDamper;

/// Keeps the body of a simulated bone upright, which is to say as it stands when the lock is inserted.
///
/// A *soft* lock pulls the body back with a damped spring. A *hard* lock makes its inertia infinite, so that
/// only `rotate` and `applyAngularVelocity` can change its spin. Insert the lock after its character, and
/// remove it before. It is not saved.
class VEK_API CharacterUprightLock : public Action {
    VEK_ITEM(CharacterUprightLock, Action, 8010)

public:
    /// A soft lock. `up` is in world space.
    CharacterUprightLock(Bone* bone, const Direction& up, float k, float d, float rotD);
    /// A hard lock.
    CharacterUprightLock(Bone* bone, const Direction& up);

    CharacterUprightLock(const CharacterUprightLock&) = delete;
    CharacterUprightLock& operator=(const CharacterUprightLock&) = delete;
    ~CharacterUprightLock() override;

    /// An inserted lock starts afresh, from the way the body stands now.
    /// @{
    void setSoftMode(const Direction& up, float k, float d, float rotD);
    void setHardMode(const Direction& up);
    /// @}

    /// Changes the up vector. A soft lock leans the body over to it.
    void setTargetWorldVector(const Direction& up);

    /// @name The soft lock
    /// @{

    /// The torque per radian of tilt.
    void setK(float k);
    float getK() const { return m_k; }

    /// The torque per unit of tilting speed.
    void setD(float d);
    float getD() const { return m_d; }

    /// The same for the speed at which a level axis of the body turns away from where it started.
    void setRotD(float rotD);
    float getRotD() const { return m_rotD; }

    /// The tilt in radians; 0 unless the lock is soft and inserted.
    float getDeviation() const;
    /// @}

    /// @name The hard lock
    /// Each of these cancels the other. The body stops when its request has run out.
    /// @{

    /// Turns the body by `angle` radians about the up vector in every step, until the angle is set to 0.
    void rotate(float angle);

    /// Turns it at `speed` radians per second, for one step.
    void applyAngularVelocity(float speed);
    /// @}

    void onInsert() override;
    void onRemove() override;
    void onUpdate(float dt) override;

protected:
    CharacterUprightLock() : CharacterUprightLock(nullptr, Direction()) {}

private:
    enum class Mode { Hard, Soft };

    CharacterUprightLock(Bone* bone, Mode mode, const Direction& up, float k, float d, float rotD);

    void insertSprings();
    void restart();
    void requestTurn(float targetRotation, float angularVelocity);

    void publishConstants(bool first) const;
    void publishMode(bool first) const;
    void publishTurn(bool first) const;

    Bone* m_bone;
    Mode m_mode;
    Direction m_upVector;
    float m_k;
    float m_d;
    float m_rotD;

    float m_targetRotation = 0;
    float m_angularVelocity = 0;
    /// Whether the lock has set the body turning, and has yet to stop it.
    bool m_velocitySet = false;

    /// Set while a soft lock is inserted. The engine is remembered because the character may leave it first.
    Engine* m_springEngine = nullptr;
    std::unique_ptr<RBAngularSpringDamper> m_upSpringDamper;
    std::unique_ptr<RBAngularSpringDamper> m_rotationDamper;
};

} // namespace vek
