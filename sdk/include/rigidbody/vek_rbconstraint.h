#pragma once

#include "vek_item.h"
#include "vek_remotedebug.h"
#include "vek_vector.h"

#include <limits>

namespace vek {

class RigidBody;

/// One row of the rigid-body step: a request that the velocity of body 2 along axis 2, less that of body 1
/// along axis 1, reach a target within impulse bounds while a positional error is corrected.
///
/// The row's owner hands it to `RigidBodyModule::insertConstraint` in every step in which it is to act. By
/// then it must name two bodies; the module's world anchor stands for the world. Axes are in world space.
class VEK_API RBConstraint : public Item {
    VEK_ITEM(RBConstraint, Item, 2008)

public:
    RBConstraint();

    /// Clears the magnitude, the error, the target and the solver's mark. Bodies, axes and bounds stay.
    virtual void reset();

    virtual bool isAngularConstraint() const { return false; }
    virtual bool isLinearConstraint() const { return false; }
    virtual bool isPointConstraint() const { return false; }
    virtual bool isContactConstraint() const { return false; }
    virtual bool isAngularLinearConstraint() const { return false; }

    void setBody1(RigidBody* body) { define(m_body1, body, "Body 1"); }
    void setBody2(RigidBody* body) { define(m_body2, body, "Body 2"); }
    RigidBody* getBody1() const { return m_body1; }
    RigidBody* getBody2() const { return m_body2; }

    void setAxis1(const Vector& axis) { defineAxis(m_axis1, axis, "Axis 1"); }
    void setAxis2(const Vector& axis) { defineAxis(m_axis2, axis, "Axis 2"); }
    const Vector& getAxis1() const { return m_axis1; }
    const Vector& getAxis2() const { return m_axis2; }

    /// The solver lowers the row's relative velocity by its error reduction times this error.
    void setConstraintError(float error) { define(m_error, error, "Error"); }
    float getConstraintError() const { return m_error; }

    /// A point row drives its relative velocity to the target. Linear, angular and angular-linear rows drive
    /// it to the target's negative, and contacts ignore it.
    void setTarget(float target) { define(m_target, target, "Target"); }
    float getTarget() const { return m_target; }

    /// The bounds of the impulse in one step.
    /// @{
    void setMaximumMagnitude(float impulse) {
        m_maximumMagnitude = impulse;
        markDirty();
    }
    void setMinimumMagnitude(float impulse) {
        m_minimumMagnitude = impulse;
        markDirty();
    }
    float getMaximumMagnitude() const { return m_maximumMagnitude; }
    float getMinimumMagnitude() const { return m_minimumMagnitude; }
    /// @}

    /// The impulse that the last solve gave body 2, and took from body 1. The next solve starts from it.
    void setMagnitude(float impulse) { m_magnitude = impulse; }
    float getMagnitude() const { return m_magnitude; }

    /// Whether the row's definition has changed since `clearDirty`.
    bool isDirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; }

    /// Whether the solver lets the bodies keep the speed with which the row corrects its error. By default it
    /// does not: the correction moves them, and they keep only the velocities that the row asks for without
    /// it. A row whose error counts motion that the bodies' velocities miss, as a motor's lag does, keeps it.
    void setKeepingCorrectionSpeed(bool keeps) { m_keepsCorrectionSpeed = keeps; }
    bool isKeepingCorrectionSpeed() const { return m_keepsCorrectionSpeed; }

    /// A word for the solver's own use.
    void setSolverData(void* data) { m_solverData = data; }
    void* getSolverData() const { return m_solverData; }

protected:
    /// Changes a part of the row's definition and tells the debugger.
    template <typename T>
    void define(T& field, const T& value, const char* label) {
        field = value;
        markDirty();
        VEK_REPUBLISH(this, label, value, RemoteDebug::detailMask);
    }

private:
    void markDirty() { m_dirty = true; }

    void defineAxis(Vector& field, const Vector& axis, const char* label) {
        define(field, axis, label);
        VEK_REPUBLISH(this, "Axis", axis, RemoteDebug::detailMask);
    }

    bool m_dirty = true;
    bool m_keepsCorrectionSpeed = false;
    float m_error = 0;
    float m_magnitude = 0;
    float m_maximumMagnitude = std::numeric_limits<float>::max();
    float m_minimumMagnitude = -std::numeric_limits<float>::max();
    float m_target = 0;
    RigidBody* m_body1 = nullptr;
    RigidBody* m_body2 = nullptr;
    void* m_solverData = nullptr;
    Vector m_axis1;
    Vector m_axis2;
};

} // namespace vek
