#pragma once

#include "rigidbody/vek_rbpointconstraint.h"
#include "vek_direction.h"

#include <cstdint>

namespace vek {

class RBElement;

/// A point at which two bodies touch: a row that only pushes, with friction and restitution.
///
/// Both axes are the contact normal, which points from body 1 to body 2. The error is the gap along it, and
/// negative where the bodies overlap. Detectors take their rows from the `RigidBodyModule`'s pool.
class VEK_API RBContactConstraint : public RBPointConstraint {
    VEK_ITEM(RBContactConstraint, RBPointConstraint, 2010)

public:
    RBContactConstraint();

    /// Also restores the bounds, and clears the friction magnitude, the surface velocity, the hash code and
    /// the counter. What describes the pair and its surfaces stays.
    void reset() override;

    bool isContactConstraint() const final { return true; }

    void setStaticFriction(float friction) { store(m_staticFriction, friction, "Static Friction"); }
    void setDynamicFriction(float friction) { store(m_dynamicFriction, friction, "Dynamic Friction"); }
    void setRestitution(float restitution) { store(m_restitution, restitution, "Restitution"); }
    float getStaticFriction() const { return m_staticFriction; }
    float getDynamicFriction() const { return m_dynamicFriction; }
    float getRestitution() const { return m_restitution; }

    /// The friction impulse that the solver last gave body 2.
    /// @{
    void setFrictionMagnitude(float impulse) { store(m_frictionMagnitude, impulse, "Friction Magnitude"); }
    void setFrictionDirection(const Direction& direction) {
        m_frictionDirection = direction;
        VEK_REPUBLISH(this, "Friction Direction", Vector(direction));
    }
    float getFrictionMagnitude() const { return m_frictionMagnitude; }
    Direction getFrictionDirection() const { return m_frictionDirection; }
    /// @}

    /// The velocity that body 2 is to have relative to body 1 at the point, as on a conveyor belt.
    void setRelativeSurfaceVelocity(const Vector& velocity) {
        store(m_relativeSurfaceVelocity, velocity, "Relative Surface Velocity");
    }
    Vector getRelativeSurfaceVelocity() const { return m_relativeSurfaceVelocity; }

    void setElement1(RBElement* element) { m_element1 = element; }
    void setElement2(RBElement* element) { m_element2 = element; }
    RBElement* getElement1() const { return m_element1; }
    RBElement* getElement2() const { return m_element2; }

    /// Which feature of each geometry touches, such as a triangle's index; passed on to contact events.
    /// @{
    void setGeometryData1(std::intptr_t data) { m_geometryData1 = data; }
    void setGeometryData2(std::intptr_t data) { m_geometryData2 = data; }
    void setExtraGeometryData1(std::intptr_t data) { m_extraGeometryData1 = data; }
    void setExtraGeometryData2(std::intptr_t data) { m_extraGeometryData2 = data; }
    std::intptr_t getGeometryData1() const { return m_geometryData1; }
    std::intptr_t getGeometryData2() const { return m_geometryData2; }
    std::intptr_t getExtraGeometryData1() const { return m_extraGeometryData1; }
    std::intptr_t getExtraGeometryData2() const { return m_extraGeometryData2; }
    /// @}

    /// For the owning detector's bookkeeping. Neither `reset` nor the pool touches the links.
    /// @{
    void setDetectorHashCode(int hashCode) { m_detectorHashCode = hashCode; }
    void setDetectorCounter(int counter) { m_detectorCounter = counter; }
    void setPrevious(RBContactConstraint* previous) { m_previous = previous; }
    void setNext(RBContactConstraint* next) { m_next = next; }
    int getDetectorHashCode() const { return m_detectorHashCode; }
    int getDetectorCounter() const { return m_detectorCounter; }
    RBContactConstraint* getPrevious() const { return m_previous; }
    RBContactConstraint* getNext() const { return m_next; }
    /// @}

    /// Tells the debugger whether the row is in use. The row itself does not keep the answer.
    void publishEnabled(bool enabled) const {
        VEK_REPUBLISH(this, "Enabled", enabled, RemoteDebug::detailMask);
    }

private:
    template <typename T>
    void store(T& field, const T& value, const char* label) {
        field = value;
        VEK_REPUBLISH(this, label, value);
    }

    void publish(bool first) const;

    float m_staticFriction = 0;
    float m_dynamicFriction = 0;
    float m_restitution = 0;
    float m_frictionMagnitude = 0;
    Direction m_frictionDirection;
    Vector m_relativeSurfaceVelocity;
    int m_detectorHashCode = 0;
    int m_detectorCounter = 0;
    RBContactConstraint* m_previous = nullptr;
    RBContactConstraint* m_next = nullptr;
    RBElement* m_element1 = nullptr;
    RBElement* m_element2 = nullptr;
    std::intptr_t m_geometryData1 = 0;
    std::intptr_t m_geometryData2 = 0;
    std::intptr_t m_extraGeometryData1 = 0;
    std::intptr_t m_extraGeometryData2 = 0;
};

} // namespace vek
