#pragma once

#include "rigidbody/vek_rbconstraint.h"
#include "rigidbody/vek_rigidbody.h"
#include "vek_entityinteraction.h"
#include "vek_notcopied.h"
#include "vek_remotedebug.h"

namespace vek {

class InteractionBlock;
class RigidBodyModule;

/// A lasting constraint between two rigid bodies.
///
/// A joint owns a few constraint rows, which it refreshes and hands to the `RigidBodyModule` in every step in
/// which either body is awake. It also keeps the two bodies in one island, so that they wake and sleep
/// together. Insert both bodies before the joint, and remove the joint before deleting either. A joint that
/// lacks a body hands over no rows.
/// `RigidBodyModule::getWorldAnchor` is the body to use for a joint to the world.
class VEK_API RBJoint : public EntityInteraction {
    VEK_ITEM(RBJoint, EntityInteraction, 2007)

public:
    /// How a spring damper acts.
    enum class SimulationMode : std::uint8_t {
        /// Through solver rows, which cannot overshoot however stiff the spring is.
        Stable = 0,
        /// Through forces, which cost the solver nothing.
        Fast = 1,
    };

    RigidBody* getRigidBody1() const { return static_cast<RigidBody*>(EntityInteraction::getEntity1()); }
    RigidBody* getRigidBody2() const { return static_cast<RigidBody*>(EntityInteraction::getEntity2()); }

    /// Whether the joint keeps its two bodies from colliding with each other.
    bool getBlockInteractions() const { return m_blockInteractions; }

    /// Appends the rows that the joint hands to the solver.
    virtual void collectConstraints(Array<RBConstraint*>* rows);

    /// The sum of the absolute impulses that those rows applied in the last solve.
    float getConstraintMagnitude();

    void onInsert() override;
    /// Wakes the bodies only if the joint blocked their interactions.
    void onRemove() override;
    bool hasContact() const override { return true; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    RBJoint();
    RBJoint(RigidBody* body1, RigidBody* body2, bool blockInteractions);

    /// Appends every row that the joint may hand over, in use or not. Insertion gives these rows their
    /// bodies, and removal withdraws them from the step under way.
    virtual void collectOwnRows(Array<RBConstraint*>& /*rows*/) {}

    /// Sends the parameters of the concrete class to the remote debugger.
    virtual void publishParameters(bool /*first*/) const {}

    /// Ends the constructor of a concrete class: shows it, its rows and its parameters to the remote
    /// debugger.
    void announce(DebugObjectType type = DebugObjectType::Joint);

    const Frame& getFrame1() const { return getRigidBody1()->getFrame(); }
    const Frame& getFrame2() const { return getRigidBody2()->getFrame(); }

    /// Null unless the joint is in an engine that has one.
    RigidBodyModule* getRigidBodyModule() const { return m_membership.module; }

    bool hasBodies() const { return EntityInteraction::getEntity1() && EntityInteraction::getEntity2(); }

    /// For the reader of a class that cannot work without its bodies: fails the record if one is missing.
    void expectBodies(SerializeInputAdapter* in) const;

    void attachToBodies(RBConstraint& row) const;

    /// Adds a row to the step, with its impulse bounded as given. Does nothing without a module.
    /// @{
    void handOver(RBConstraint& row) const;
    void handOver(RBConstraint& row, float minimumImpulse, float maximumImpulse) const {
        row.setMaximumMagnitude(maximumImpulse);
        row.setMinimumMagnitude(minimumImpulse);
        handOver(row);
    }
    /// @}

    /// Makes the rows forget the impulses of the last solve.
    void clearImpulses();

    void setBlockInteractions(bool block) { m_blockInteractions = block; }

    /// Puts the block between the bodies in force, if the joint wants one and has none.
    void raiseBlock();

    void liftBlock();

    /// `onRemove`, without waking the bodies.
    void leaveEngine();

private:
    friend class RigidBodyModule;

    /// What the joint has only while it is inserted.
    struct Membership {
        /// Remembered because the bodies, through which an interaction finds it otherwise, may leave first.
        Engine* engine = nullptr;
        RigidBodyModule* module = nullptr;
        InteractionBlock* block = nullptr;
    };

    /// Every row of the joint, some perhaps twice, in a scratch array.
    Array<RBConstraint*>& gatherAllRows();

    /// Gives the rows the joint's present bodies.
    void attachRowsToBodies();

    bool m_blockInteractions = false;
    NotCopied<Membership> m_membership;
};

} // namespace vek
