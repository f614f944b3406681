#pragma once

#include "rigidbody/vek_rigidbody.h"
#include "vek_array.h"

namespace vek {

class VComponent;

/// A chassis that carries a drivetrain: a list of components, which it owns.
///
/// While the vehicle is awake, the `VehicleModule` has it solve them once a step by sequential impulses. They
/// are visited in the order of the list, so the result depends on that order. Connections, clutches and a
/// host's own components are left out of snapshots and clones, and so is which axles a coupling joins.
class VEK_API Vehicle : public RigidBody {
    VEK_ITEM(Vehicle, RigidBody, 5001)

public:
    Vehicle();
    /// A dynamic vehicle, which starts awake. `inertia` is in body space.
    Vehicle(const Frame& frame, float mass, Matrix inertia);
    ~Vehicle() override;

    /// Takes ownership of a component that is in no vehicle, and appends it.
    void insertComponent(VComponent* component);
    /// Hands the component back to the caller, and drops its queued events. The last component takes its
    /// place in the list.
    void removeComponent(VComponent* component);
    const Array<VComponent*>& getComponents() const { return m_components; }

    /// Where a derived class joins its components up. It runs before the first solve, and before the next one
    /// after an insertion, a removal or `invalidateConnections`.
    virtual void updateConnections() {}
    void invalidateConnections() { m_connectionsValid = false; }

    /// Always false. A vehicle falls asleep as any body does.
    bool shouldDeactivate() const { return false; }

    /// The most rounds over the components in one solve. A snapshot restores at most 1000.
    void setMaximumIterations(unsigned iterations);
    unsigned getMaximumIterations() const { return m_maximumIterations; }

    /// The error in velocity up to which a suspension counts as solved.
    void setLinearTolerance(float tolerance);
    float getLinearTolerance() const { return m_linearTolerance; }

    /// The error in velocity up to which couplings, motors, tyres and brakes count as solved. Slips below it
    /// are left alone, so a braked car at rest wanders by about a millimetre in 10 s at the default of 0.001.
    void setAngularTolerance(float tolerance);
    float getAngularTolerance() const { return m_angularTolerance; }

    /// Drops the queued events of all components.
    void onRemove() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    /// For the record of a derived class: writes a component of the list as its position, and any other
    /// whole.
    void writeReference(SerializeOutputAdapter* out, VComponent* component) const;

    /// Gives a component of the list, a new one that the caller owns, or null.
    VComponent* readReference(SerializeInputAdapter* in) const;

protected:
    virtual void solve(float dt);
    virtual void createDBGInformation();

private:
    friend class VehicleModule;
    friend class VWheel;

    bool solveRound(float dt);
    void readComponents(SerializeInputAdapter* in);
    void dropElementsWithoutWheels();

    Array<VComponent*> m_components;
    /// The components of the last record read, at the positions they were written in. Null where one was
    /// dropped or has left since.
    Array<VComponent*> m_componentsAsWritten{NoStorage()};
    bool m_connectionsValid = false;
    unsigned m_maximumIterations = 20;
    float m_linearTolerance = 0.001f;
    float m_angularTolerance = 0.001f;
    /// The chassis's motion as the last solve began, before any component's impulse.
    Vector m_velocityBeforeSolve;
    Vector m_angularVelocityBeforeSolve;
};

} // namespace vek
