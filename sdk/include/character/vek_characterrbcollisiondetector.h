#pragma once

#include "character/vek_character.h"
#include "character/vek_characterelement.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_elementinteraction.h"

#include <algorithm>

namespace vek {

/// The base of the interactions that make the capsules of a character touch a rigid body.
///
/// Element 1 is the body's and element 2 the character's, and normals point from the body to the character.
/// The contacts are found anew in each step; their geometry data 2 is the address of the `CharacterGeometry`.
/// Without a `RigidBodyModule` there are none.
class VEK_API CharacterRBCollisionDetector : public ElementInteraction {
    VEK_ITEM(CharacterRBCollisionDetector, ElementInteraction, 8021)

public:
    CharacterRBCollisionDetector();
    CharacterRBCollisionDetector(const CharacterRBCollisionDetector&) = delete;
    CharacterRBCollisionDetector& operator=(const CharacterRBCollisionDetector&) = delete;

    /// Drops the contacts of the last step. An override starts with it.
    void onInteract(float dt) override;
    void onInsert() override;
    void onRemove() override;
    void onDeactivate() override;
    bool hasContact() const override { return !m_contacts.isEmpty(); }

protected:
    /// One capsule as a step finds it, in world space.
    struct Capsule {
        /// How far the gap along `normal` will shrink in this step; 0 once the distance is within epsilon.
        float getMargin(float distance, const Vector& normal) const {
            return distance > epsilon ? std::max(0.f, normal.dot(approach)) : 0;
        }

        /// The distance from the axis below which the capsule is in contact.
        float getReach(float margin) const { return radius + margin + epsilon; }

        /// The error of a contact at this distance from the axis: surfaces rest half an epsilon apart.
        float getError(float distance) const { return distance - radius - epsilon / 2; }

        CharacterGeometry* geometry;
        unsigned index;
        Point start;
        Point end;
        float radius;
        /// How far the rigid body will move relative to the capsule's body in this step.
        Vector approach;
        /// The module's collision epsilon.
        float epsilon;
    };

    /// Calls `test` with each `Capsule` that has a body.
    template <typename Test>
    void forEachCapsule(float dt, Test test) const {
        const RigidBodyModule* const module = getModule();
        if (!module)
            return;
        const Vector& velocity = getRigidBody()->getVelocity();
        const Array<CharacterGeometry*>& geometries = getCharacterElement()->getGeometries();
        for (unsigned index = 0; index < geometries.getCount(); ++index) {
            CharacterGeometry* const geometry = geometries[index];
            if (const RigidBody* carrier = geometry->getRigidBody())
                test(Capsule{geometry, index, geometry->getStart(), geometry->getEnd(), geometry->getRadius(),
                             (velocity - carrier->getVelocity()) * dt, module->getCollisionEpsilon()});
        }
    }

    /// Adds a contact, given in world space, to the step. With a hash code other than 0, it replaces the
    /// contact that has the same code, and is dropped if another has nearly the same point and normal.
    void insertContactConstraint(const Point& point, const Direction& normal, float error, int hashCode,
                                 int geometryData, CharacterGeometry* geometry);

    /// Returns the contacts to the pool.
    void clear();

    RigidBody* getRigidBody() const { return getRBElement()->getRigidBody(); }
    Character* getCharacter() const { return static_cast<Character*>(getElement2()->getBoundedEntity()); }
    RBElement* getRBElement() const { return static_cast<RBElement*>(getElement1()); }
    CharacterElement* getCharacterElement() const { return static_cast<CharacterElement*>(getElement2()); }

    template <typename Geometry>
    const Geometry& getGeometry() const {
        return *static_cast<const Geometry*>(getRBElement()->getGeometry());
    }

    /// Asked of the body each time, since the module may leave the engine before the pair ends.
    RigidBodyModule* getModule() const { return getRigidBody()->getRigidBodyModule(); }

    /// Whether the pair gives its contacts back when it falls asleep.
    bool flushesOnDeactivation() const { return !getModule() || getModule()->getDeactivationFlushing(); }

    /// The number of steps that the pair has begun.
    unsigned getCounter() const { return m_counter; }

private:
    Array<RBContactConstraint*> m_contacts;
    unsigned m_counter = 0;
};

} // namespace vek
