#pragma once

#include "rigidbody/vek_rbjoint.h"

namespace vek {

/// A joint that gives way when it is overloaded.
///
/// A break threshold is an impulse, per step and per row: a joint that is to bear a force F needs F times the
/// step length. The solver cuts the impulse at the threshold, and the joint finds that out in the following
/// step. The default, `maxFloat`, is never reached; 0 breaks the joint at once.
class VEK_API RBBreakableJoint : public RBJoint {
    VEK_ITEM(RBBreakableJoint, RBJoint, 2071)

public:
    bool isBroken() const { return m_broken; }

    /// Breaks or re-joins. The joint lets go or takes hold at once; its interaction block and the
    /// `RBBrokenJointEvent` follow at the start of the next step. A joint that is inserted broken still
    /// blocks.
    virtual void setBroken(bool broken);

    /// Receives an `RBBrokenJointEvent` when the joint has broken.
    virtual void setJointEventHandler(EventHandler* handler) { m_jointEventHandler = handler; }

    void collectConstraints(Array<RBConstraint*>* rows) override;

    void onNotify() override;
    bool hasContact() const override { return !m_broken; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    RBBreakableJoint();
    RBBreakableJoint(RigidBody* body1, RigidBody* body2, bool blockInteractions);

    /// Breaks the joint if the last solve cut the row's impulse at a bound. Broken or not, adds the row to
    /// this step, bounded by `breakThreshold` both ways.
    void handOverBreakable(RBConstraint& row, float breakThreshold) {
        const float impulse = row.getMagnitude();
        if (impulse == row.getMaximumMagnitude() || impulse == row.getMinimumMagnitude()) [[unlikely]]
            setBroken(true);
        handOver(row, -breakThreshold, breakThreshold);
    }

private:
    void announceBreakable();

    bool m_broken = false;
    EventHandler* m_jointEventHandler = nullptr;
};

} // namespace vek
