#pragma once

#include "vek_boundedentity.h"
#include "vek_countedhandler.h"
#include "vek_frame.h"
#include "vek_inertiatensor.h"

namespace vek {

class EventHandler;
class RigidBodyModule;

/// A solid that the `RigidBodyModule` moves and collides. Its shape is that of its `RBElement`s.
///
/// The frame's origin is the centre of mass. The inertia tensor is in body space, and everything else in
/// world space unless its name says otherwise. A body that is not dynamic never moves by itself, though what
/// touches it feels the velocity it is given. A mass or a tensor of zero stands for an infinite one. A mass
/// that is negative or not finite is refused with a warning: `setMass` keeps the mass it had, and a
/// constructor takes 0.
///
/// Where an operation takes `activate`, true asks a sleeping body to wake at the start of the next step.
class VEK_API RigidBody : public BoundedEntity {
    VEK_ITEM(RigidBody, BoundedEntity, 2002)

public:
    /// A static body, which starts asleep.
    /// @{
    RigidBody();
    explicit RigidBody(const Frame& frame);
    /// @}

    /// A dynamic body, which starts awake. Without an inertia tensor nothing can turn it.
    /// @{
    RigidBody(const Frame& frame, float mass);
    RigidBody(const Frame& frame, float mass, const InertiaTensor& inertiaTensor);
    /// @}

    /// Each of these places the body by hand, and so changes its version.
    /// @{
    void setFrame(const Frame& frame);
    void setBase(const Matrix& base);
    void setOrigin(const Point& origin);
    void setOrigin(float x, float y, float z) { setOrigin(Point(x, y, z)); }
    void translate(const Vector& offset) { setOrigin(getOrigin() + offset); }
    void translate(float x, float y, float z) { translate(Vector(x, y, z)); }
    void rotate(const Vector& rotation);
    void rotate(float x, float y, float z) { rotate(Vector(x, y, z)); }
    void rotate(const Vector& rotation, const Point& pivot);
    /// @}

    const Frame& getFrame() const { return m_frame; }
    const Matrix& getBase() const { return m_frame.getBase(); }
    const Point& getOrigin() const { return m_frame.getOrigin(); }

    /// Sets the velocities that carry the body to `target` in `dt` seconds. A negative `dt` stands for the
    /// engine's last step; 0 leaves the velocities as they are.
    void setTargetFrame(const Frame& target, float dt, bool activate);

    /// Sets the same velocities, then puts the body at `target`.
    void setFrameWithDynamics(const Frame& target, float dt, bool activate);

    /// The velocity is that of the origin; the angular velocity is in radians per second.
    /// @{
    void setVelocity(const Vector& velocity, bool activate);
    void addVelocity(const Vector& change, bool activate);
    void setAngularVelocity(const Vector& velocity, bool activate);
    void addAngularVelocity(const Vector& change, bool activate);
    void setVelocity(float x, float y, float z, bool activate) { setVelocity(Vector(x, y, z), activate); }
    void addVelocity(float x, float y, float z, bool activate) { addVelocity(Vector(x, y, z), activate); }
    void setAngularVelocity(float x, float y, float z, bool activate) {
        setAngularVelocity(Vector(x, y, z), activate);
    }
    void addAngularVelocity(float x, float y, float z, bool activate) {
        addAngularVelocity(Vector(x, y, z), activate);
    }
    const Vector& getVelocity() const { return m_velocity; }
    const Vector& getAngularVelocity() const { return m_angularVelocity; }
    /// @}

    /// Accelerations act for one step: the solve consumes them. The update that follows it adds gravity, so a
    /// new or just woken body takes its first step without.
    /// @{
    void setAcceleration(const Vector& acceleration, bool activate);
    void addAcceleration(const Vector& change, bool activate);
    void setAngularAcceleration(const Vector& acceleration, bool activate);
    void addAngularAcceleration(const Vector& change, bool activate);
    void setAcceleration(float x, float y, float z, bool activate) {
        setAcceleration(Vector(x, y, z), activate);
    }
    void addAcceleration(float x, float y, float z, bool activate) {
        addAcceleration(Vector(x, y, z), activate);
    }
    void setAngularAcceleration(float x, float y, float z, bool activate) {
        setAngularAcceleration(Vector(x, y, z), activate);
    }
    void addAngularAcceleration(float x, float y, float z, bool activate) {
        addAngularAcceleration(Vector(x, y, z), activate);
    }
    const Vector& getAcceleration() const { return m_acceleration; }
    const Vector& getAngularAcceleration() const { return m_angularAcceleration; }
    /// @}

    /// Impulses act at once, forces during the next step. A static body ignores both.
    /// @{
    void applyImpulse(const Point& point, const Vector& impulse, bool activate);
    void addLinearMomentum(const Vector& momentum, bool activate);
    void addAngularMomentum(const Vector& momentum, bool activate);
    void applyForce(const Vector& force, bool activate);
    void applyForce(const Point& point, const Vector& force, bool activate);
    void applyTorque(const Vector& torque, bool activate);
    /// @}

    /// The velocity of the body's material at a point of the world.
    Vector getGlobalPointVelocity(const Point& point) const {
        return m_velocity + m_angularVelocity.cross(point - getOrigin());
    }

    /// The world velocity of a point given in body space.
    Vector getLocalPointVelocity(const Point& point) const;

    float getKineticEnergy() const;

    void setMass(float mass);
    float getMass() const { return m_mass; }
    /// 0 for a mass of 0.
    float getInverseMass() const { return m_mass != 0 ? 1 / m_mass : 0; }

    void setInertiaTensor(const InertiaTensor& tensor);
    const InertiaTensor& getInertiaTensor() const { return m_inertiaTensor; }

    /// Neither wakes the body nor puts it to sleep.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return m_dynamic; }

    /// The kinetic energy per unit mass below which the body counts as resting. While it is negative, as it
    /// is at first, the module's applies. With 0 the body never rests.
    void setDeactivationThreshold(float threshold);
    float getDeactivationThreshold() const { return m_deactivationThreshold; }

    /// Receives an `RBContactEvent` for each solved contact of the body.
    void setContactEventHandler(EventHandler* handler) { m_contactEventHandler = handler; }
    EventHandler* getContactEventHandler() const { return m_contactEventHandler; }

    /// Receives an `RBMotionEvent` at the end of each step in which the body is dynamic and awake.
    virtual void setMotionEventHandler(EventHandler* handler) { m_motionEventHandler = handler; }

    /// Receives an `RBSolveConstraintsEvent` before each solve that the body takes part in. It is not saved.
    void setConstraintEventHandler(EventHandler* handler) { m_constraintEventHandler = handler; }
    EventHandler* getConstraintEventHandler() const { return m_constraintEventHandler; }

    /// Null unless the body is in an engine that has such a module.
    RigidBodyModule* getRigidBodyModule() const { return m_module; }

    /// A word for the solver's own use.
    void setSolverData(void* data) { m_solverData = data; }
    void* getSolverData() const { return m_solverData; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    bool canActivate() const override;
    /// True once a dynamic body has rested for as long as the module's deactivation timer. Unless that is 0,
    /// a body with its timer full that is first seen at rest may sleep no sooner than a step later: one set
    /// down in mid-air feels gravity first, however long the steps are.
    bool canDeactivate() const override;

    /// Queues the motion events, times the body's rest, damps it and adds gravity for the next step.
    void onUpdate(float dt) override;
    void onActivate() override;
    /// Stops the body, unless the host has put it to sleep before its time.
    void onDeactivate() override;
    void onInsert() override;
    /// Drops the body's queued motion events, those for the module's handler included. An override must call
    /// it.
    void onRemove() override;

protected:
    /// `setFrame` for motion that the simulation made: the version stays.
    void setFrameInternal(const Frame& frame);

    /// The kinetic energy per unit mass.
    float getNormalizedKineticEnergy() const;

private:
    friend class HarvaneSystem;
    friend class RigidBodyModule;

    RigidBody(const Frame& frame, float mass, const InertiaTensor& inertiaTensor, bool dynamic);

    void publish(bool first) const;
    float getRotationalEnergy() const;
    void wakeIf(bool activate);
    void restartDeactivationTimer();
    void queueMotionEvents();
    /// Drops the motion events of this body that wait in `engine`'s queue.
    void dropQueuedMotionEvents(Engine* engine) const;

    /// Runs the deactivation timer down while the body rests and up while it moves. Returns what is left of
    /// it for a resting body, as a fraction, and otherwise 1: the lower, the harder the body is damped.
    float updateRest();

    Frame m_frame;
    // Together, for the passes of the solve that read little else of each body.
    Vector m_velocity;
    Vector m_angularVelocity;
    void* m_solverData = nullptr;
    bool m_dynamic = false;
    CountedHandler<CountedHandlerKind::Contact> m_contactEventHandler;
    RigidBodyModule* m_module = nullptr;
    EventHandler* m_motionEventHandler = nullptr;
    CountedHandler<CountedHandlerKind::Constraint> m_constraintEventHandler;
    float m_mass = 0;
    InertiaTensor m_inertiaTensor;
    Vector m_acceleration;
    Vector m_angularAcceleration;
    float m_deactivationTimer = 0; ///< Seconds of rest left before the body may sleep.
    float m_deactivationThreshold = -1;
    float m_previousEnergy = 0;
};

} // namespace vek
