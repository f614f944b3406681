#pragma once

#include "vek_array.h"
#include "vek_direction.h"
#include "vek_point.h"

#include <cstdint>

namespace vek {

class LineSegment;
class RBConstraint;
class RBContactConstraint;
class RBElement;
class RBMaterial;
class RigidBody;

/// Builds up a patch of contacts between two bodies from the one or two closest points that a detector finds
/// in each step.
///
/// A contact is fixed in both bodies and moves with them, until its two ends slide apart or can no longer
/// touch. It keeps the friction that it was made with. The rows come from the pool of body 1's module.
class VEK_API RBContactManager {
    VEK_ALLOCATED(RBContactManager)

public:
    struct RBManagedContact {
        /// The ends of the contact, each in its own body's frame.
        Point localPoint1;
        Point localPoint2;
        /// The square of the distance by which the ends have slid apart across the normal.
        float drift = 0;
        RBContactConstraint* constraint = nullptr;
    };

    /// Contacts whose normals lie within this cosine of each other form one patch.
    static constexpr float samePatchCosine = 0.99f;

    RBContactManager();
    ~RBContactManager();

    /// A copy has the settings, but no contacts.
    /// @{
    RBContactManager(const RBContactManager& other) : m_settings(other.m_settings) {}
    RBContactManager& operator=(const RBContactManager& other);
    /// @}

    /// How many contacts with nearly the same normal are kept; 0 acts as 1.
    void setMaximumContactCount(unsigned count) { m_settings.maximumContactCount = count; }
    unsigned getMaximumContactCount() const { return m_settings.maximumContactCount; }

    /// The tolerance for gaps and for drift. Each new contact resets it to its module's collision epsilon.
    void setEpsilon(float tolerance) { m_settings.epsilon = tolerance; }

    /// How much of the distance that the bodies will close in a step counts as contact.
    void setVelocityScaling(float scaling) { m_settings.velocityScaling = scaling; }
    float getVelocityScaling() const { return m_settings.velocityScaling; }

    /// Starts a step: moves the contacts with their bodies and drops those that no longer hold.
    void begin(float dt);

    /// Reports the closest points of the two shapes, in world space, with the normal from body 1 to body 2.
    /// They refresh a contact at the same place, or replace the nearest one of a full patch, or make a new
    /// one. The bodies come to rest where the two points meet, so a caller that wants a gap shifts the
    /// points.
    void insertContact(const Point& point1, const Point& point2, const Direction& normal,
                       std::intptr_t geometryData1, std::intptr_t geometryData2, RigidBody* body1,
                       RigidBody* body2, RBMaterial* material1, RBMaterial* material2,
                       std::intptr_t extraGeometryData1, std::intptr_t extraGeometryData2);

    /// Ends the reports of a step.
    void finish() {}

    /// Gives every contact these elements and adds it to its module's step, in their order, but starting at
    /// contact `first` (modulo their number) and wrapping round to the one before it.
    void handOver(RBElement* element1, RBElement* element2, unsigned first = 0) const;

    /// For a sphere or a capsule, whose contacts roll away from under it: slides each contact with an error
    /// below `tolerance` along its plane, until its normal passes through the nearest point of `core`. That
    /// is the shape's centre or axis, in world space.
    void centreContacts(const LineSegment& core, float tolerance);

    /// Appends the row of every contact.
    void collectConstraints(Array<RBConstraint*>* rows) const;

    /// Returns every contact to the pool.
    void clear();

    /// Releases spare storage.
    void flush() { m_contacts.shrink(); }

    /// Starts to bring the records of the contacts into the cache, ahead of `begin`.
    void prefetchContacts() const;

    unsigned getContactCount() const { return m_contacts.getCount(); }
    RBContactConstraint* getContact(unsigned index) const { return m_contacts[index].constraint; }

private:
    struct Settings {
        unsigned maximumContactCount = 3;
        float timeStep = 0.02f;
        float epsilon = 0.02f;
        float velocityScaling = 1;
    };

    /// Moves the contact with its bodies, and returns the unit normal that it was measured along.
    static Vector updateContact(RBManagedContact* contact);
    bool hasContact(const RigidBody* body1, const RigidBody* body2, const Point& point, const Vector& normal,
                    float distance) const;
    RBManagedContact* findContactToReuse(const Point& point, const Direction& normal);
    RBManagedContact* createContact(RigidBody* body1, RigidBody* body2, RBMaterial* material1,
                                    RBMaterial* material2);
    void release(RBContactConstraint* row) const;

    Array<RBManagedContact> m_contacts;
    Settings m_settings;
};

} // namespace vek
