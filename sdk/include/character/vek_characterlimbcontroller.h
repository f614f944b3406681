#pragma once

#include "rigidbody/vek_rbpointconstraint.h"
#include "vek_action.h"

namespace vek {

class Bone;
class RigidBodyModule;

/// Pulls a point of a simulated bone, the limb, towards a point of the world.
///
/// What the controller measures at the end of one step acts in the next. Remove it before deleting its
/// character. It is not saved.
class VEK_API CharacterLimbController : public Action {
    VEK_ITEM(CharacterLimbController, Action, 8016)

public:
    /// `terminator` is the simulated bone that bears the reaction; with null, the world does.
    CharacterLimbController(Bone* limb, Bone* terminator, const Point& limbPoint, const Point& targetPoint,
                            float strength, float maximumVelocity);

    /// In world space.
    void setTargetPoint(const Point& point);
    const Point& getTargetPoint() const { return m_targetPoint; }

    /// In the limb's space.
    void setLimbPoint(const Point& point);
    const Point& getLimbPoint() const { return m_limbPoint; }

    /// The greatest force of the pull along each world axis. The damping grows with it.
    void setStrength(float strength);
    float getStrength() const { return m_strength; }

    /// The greatest speed along each world axis that the pull aims for.
    void setMaximumVelocity(float speed);
    float getMaximumVelocity() const { return m_maximumVelocity; }

    /// The distance between the two points.
    float getDeviation() const;

    void onInsert() override;
    void onRemove() override;
    void onUpdate(float dt) override;

protected:
    CharacterLimbController();

private:
    /// The rows along one world axis.
    struct AxisRows {
        RBPointConstraint drive;
        RBPointConstraint damping;
    };

    void announce(const char* limbLabel) const;
    RigidBodyModule* bindRows();
    Point getAttachment() const;

    Bone* m_limb = nullptr;
    Bone* m_terminator = nullptr;
    float m_strength = 0;
    float m_maximumVelocity = 0;
    Point m_limbPoint;
    Point m_targetPoint;
    AxisRows m_rows[3];
};

} // namespace vek
