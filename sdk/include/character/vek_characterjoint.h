#pragma once

#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbjoint.h"
#include "rigidbody/vek_rbpointconstraint.h"

#include <cstdint>

namespace vek {

class Bone;

enum class CharacterJointType : std::uint32_t { Ball = 0, Hinge = 1 };

/// Holds a simulated bone to the skeleton above it, turns it towards its animation target, keeps it within a
/// cone and damps it.
///
/// Give the joint to `Bone::setJoint`; the bone inserts, saves and deletes it. Body 1 is that of the parent's
/// carrier, and body 2 the bone's own. The pose that the bone has when the joint first enters an engine is
/// its *rest pose*, from which the limits count. Angles are in radians. A zero `Direction` does not turn with
/// any bone: it acts as the x axis of the world.
class VEK_API CharacterJoint : public RBJoint {
    VEK_ABSTRACT_ITEM(CharacterJoint, RBJoint, 8013)

public:
    virtual CharacterJointType getType() const = 0;

    /// Null until the bone first inserts the joint.
    /// @{
    Bone* getParentBone() const { return m_parentBone; }
    Bone* getChildBone() const { return m_childBone; }
    /// @}

    bool isInserted() const { return m_inserted; }

    /// The torque per unit of relative angular speed.
    void setDamping(float damping);
    float getDamping() const { return m_damping; }

    /// Half the opening of the cone. An angle that is negative, or pi or more, sets no limit.
    void setConeLimitAngle(float angle);
    float getConeLimitAngle() const { return m_coneLimitAngle; }

    /// The axis of the cone, in the parent bone's space.
    const Direction& getConeLimitDirection() const { return m_coneLimitDirection; }

    /// Binds the joint to the bodies that its bones have now, and finds its place on both.
    virtual void updateProperties();

    /// Finds its place on body 1 again, after the parent bone has moved against its carrier.
    virtual void reposition();

    /// The record holds the rest pose, but not the bones.
    /// @{
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    /// @}

protected:
    friend class Bone;
    friend class Character;

    /// The rows that are not handed over in every step.
    enum OptionalRows : std::uint32_t {
        DriveRows = 0x1,
        ConeRow = 0x10,
        DampingRow = 0x20,
        TwistRow = 0x100,
        HingeRows = 0x1000,
    };

    explicit CharacterJoint(float damping);

    /// Attaches the joint to the bone and its parent, and takes the bone's pose for the rest pose, unless a
    /// snapshot has just brought one. Null detaches it from its bones and bodies.
    virtual void setChildBone(Bone* bone);

    /// The part of `setChildBone` that sets up the limits. `restPose` is in the parent bone's space.
    virtual void captureRestPose(const Frame& /*restPose*/) {}

    /// Forgets the bodies, one of which is about to be deleted. The joint must not be inserted.
    void unbind();

    /// In the parent bone's space.
    void setJointPosition(const Point& position) { m_jointPosition = position; }

    void onInsert() override;
    void onRemove() override;
    void onInteract(float dt) override;

    /// The rows that were handed over in the last step.
    void collectConstraints(Array<RBConstraint*>* rows) override;
    void collectOwnRows(Array<RBConstraint*>& rows) override;
    void publishParameters(bool first) const override;

    /// Whether the joint has bones and bodies.
    bool isBound() const { return m_parentBone && m_childBone && hasBodies(); }
    /// Whether it also has a module to hand rows to.
    bool canAct() const { return isBound() && getRigidBodyModule(); }

    void markInUse(OptionalRows rows) { m_rowsInUse |= rows; }
    bool isInUse(OptionalRows rows) const { return (m_rowsInUse & rows) != 0; }

    /// From the parent bone's space to that of body 1.
    template <typename T>
    T toBody1(const T& value) const {
        return getFrame1().transformToLocal(getParentFrame().transformToParent(value));
    }

    static bool isLimit(float angle) { return angle >= 0 && pi - angle > epsilon; }

    /// Hands over `row`, to keep two world directions of body 1 and body 2 from parting by more than `limit`,
    /// if they are about to. Returns whether it did.
    bool limitAngle(RBAngularConstraint& row, const Direction& direction1, const Direction& direction2,
                    float limit, float dt) const;

    /// The axis of the cone in the parent bone's space, and in that of body 1.
    Direction m_coneLimitDirection;
    Direction m_coneDirection1;
    /// What the cone confines, in the child bone's space.
    Direction m_boneDirection2;

private:
    const Frame& getParentFrame() const;
    Vector getRelativeAngularVelocity() const;

    void holdPoints();
    void driveToTarget(float dt);
    void limitCone(float dt);
    void damp(float dt);

    Bone* m_parentBone = nullptr;
    Bone* m_childBone = nullptr;

    /// The joint in the spaces of the parent bone, body 1 and body 2.
    Point m_jointPosition;
    Point m_point1;
    Point m_point2;
    /// Only passed from record to record.
    Point m_reservedPoint;

    float m_damping;
    float m_coneLimitAngle = twoPi;

    RBPointConstraint m_pointRows[3];
    RBAngularConstraint m_driveRows[3];
    RBAngularConstraint m_coneRow;
    RBAngularConstraint m_dampingRow;
    std::uint32_t m_rowsInUse = 0;

    bool m_inserted = false;
    bool m_restPoseWasRead = false;
};

} // namespace vek
