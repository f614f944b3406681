#pragma once

#include "vek_event.h"
#include "vek_point.h"
#include "vek_vector.h"

#include <cstdint>

namespace vek {

class RBElement;
class RigidBody;

/// Reports one contact, right after the solve. The handler must not keep the event.
///
/// Everything is in world space. The normal points from body 1 to body 2, impulses are those that body 2
/// received, and relative velocities are those of body 2 less those of body 1 at the point.
class VEK_API RBContactEvent : public Event {
    VEK_ITEM(RBContactEvent, Event, 2015)

public:
    RBContactEvent() = default;
    RBContactEvent(RigidBody* body1, RigidBody* body2, const Point& point, const Vector& normal,
                   float normalMagnitude, const Vector& frictionDirection, float frictionMagnitude,
                   RBElement* element1, RBElement* element2, std::intptr_t geometryData1,
                   std::intptr_t geometryData2, std::intptr_t extraGeometryData1,
                   std::intptr_t extraGeometryData2);

    RigidBody* getBody1() const { return m_body1; }
    RigidBody* getBody2() const { return m_body2; }
    RBElement* getElement1() const { return m_element1; }
    RBElement* getElement2() const { return m_element2; }
    const Point& getPoint() const { return m_point; }

    const Vector& getNormal() const { return m_normal; }
    float getNormalMagnitude() const { return m_normalMagnitude; }
    Vector getNormalImpulse() const { return m_normal * m_normalMagnitude; }

    /// Under fast friction, the solver's default, a contact's friction acts and is reported one step late.
    /// @{
    const Vector& getFrictionDirection() const { return m_frictionDirection; }
    float getFrictionMagnitude() const { return m_frictionMagnitude; }
    Vector getFrictionImpulse() const { return m_frictionDirection * m_frictionMagnitude; }
    /// @}

    /// Which feature of each geometry touches: for a mesh, the triangle's index and its extra data.
    /// @{
    std::intptr_t getGeometryData1() const { return m_geometryData1; }
    std::intptr_t getGeometryData2() const { return m_geometryData2; }
    std::intptr_t getExtraGeometryData1() const { return m_extraGeometryData1; }
    std::intptr_t getExtraGeometryData2() const { return m_extraGeometryData2; }
    /// @}

    /// From the bodies' present velocities.
    /// @{
    Vector getRelativeVelocityAfter() const;
    float getRelativeNormalVelocityAfter() const;
    Vector getRelativeTangentialVelocityAfter() const;
    /// @}

    /// From the present velocities with this contact's impulse undone. Those of other rows remain in them.
    /// @{
    Vector getRelativeVelocityBefore() const;
    float getRelativeNormalVelocityBefore() const;
    Vector getRelativeTangentialVelocityBefore() const;
    /// @}

    void serialize(SerializeOutputAdapter*) override {}
    void serialize(SerializeInputAdapter*) override {}

private:
    Vector tangentialPart(const Vector& velocity) const;

    RigidBody* m_body1 = nullptr;
    RigidBody* m_body2 = nullptr;
    Point m_point;
    Vector m_normal;
    float m_normalMagnitude = 0;
    Vector m_frictionDirection;
    float m_frictionMagnitude = 0;
    RBElement* m_element1 = nullptr;
    RBElement* m_element2 = nullptr;
    std::intptr_t m_geometryData1 = 0;
    std::intptr_t m_geometryData2 = 0;
    std::intptr_t m_extraGeometryData1 = 0;
    std::intptr_t m_extraGeometryData2 = 0;
};

} // namespace vek
