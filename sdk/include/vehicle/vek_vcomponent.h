#pragma once

#include "vek_memorymanager.h"

namespace vek {

class SerializeInputAdapter;
class SerializeOutputAdapter;
class Vehicle;

/// A part of a `Vehicle`'s drivetrain: a shaft, or a coupling that exchanges impulses between shafts.
///
/// Components are not items. They are never inserted into an engine, and are saved inside their vehicle's
/// record. A copy names the vehicle of its source without being in that vehicle's list.
class VEK_API VComponent {
    VEK_ALLOCATED(VComponent)

public:
    VComponent(const VComponent&) = default;
    VComponent& operator=(const VComponent&) = default;
    virtual ~VComponent();

    /// Whether this component's class, or one of its ancestors, has the given id.
    virtual bool hasCapability(unsigned /*classId*/) const { return false; }
    virtual unsigned getClassId() const = 0;

    /// Writes or reads the component's record. An override starts with its base class's.
    virtual void serialize(SerializeOutputAdapter*) {}
    virtual void serialize(SerializeInputAdapter*) {}

    /// In each step a component is prepared once, solved in every round in which it is not `isSolved`, and
    /// finished once. `onSolve` leaves it unsolved after a correction, so that the next round checks that.
    /// The library's components stay solved only while the velocities that they read are as they found them:
    /// a component that turns their axles, or a wheel that pushes their chassis, makes them unsolved again.
    /// So the rounds end only when every component holds at the velocities as they are, and a host's
    /// component should do the same.
    /// @{
    virtual void beforeSolve(float /*dt*/) {}
    virtual void afterSolve(float /*dt*/) {}
    virtual void onSolve(float /*dt*/) {}
    virtual bool isSolved() const { return true; }
    /// @}

    /// The component has its vehicle during both.
    virtual void onInsert() {}
    virtual void onRemove() {}

    /// Another component is joining, or has left, the vehicle.
    virtual void onComponentInserted(VComponent* /*other*/) {}
    virtual void onComponentRemoved(VComponent* /*other*/) {}

    Vehicle* getVehicle() { return m_vehicle; }
    const Vehicle* getVehicle() const { return m_vehicle; }
    bool isInsertedIntoVehicle() const { return m_vehicle != nullptr; }

protected:
    VComponent();

    void setVehicle(Vehicle* vehicle);

private:
    friend class Vehicle;

    Vehicle* m_vehicle = nullptr;
};

/// `component` as a `T`, or null when it is null or of another class.
template <typename T>
T* componentCast(VComponent* component) {
    return component && component->hasCapability(T::classId()) ? static_cast<T*>(component) : nullptr;
}

} // namespace vek

/// Gives a component class its id, capabilities and allocation operators.
/// It opens the class body and leaves the access private.
#define VEK_COMPONENT(Class, Base, id) VEK_COMPONENT_IDENTITY(Base, id) VEK_ALLOCATED(Class)

// clang-format off
#define VEK_COMPONENT_IDENTITY(Base, id)                                                                      \
public:                                                                                                       \
    static constexpr unsigned classId() { return id; }                                                        \
    bool hasCapability(unsigned other) const override { return other == id || Base::hasCapability(other); }   \
    unsigned getClassId() const override { return id; }
// clang-format on
