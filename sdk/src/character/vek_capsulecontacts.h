#pragma once

#include "character/vek_charactergeometry.h"
#include "rigidbody/vek_rigidbodymodule.h"

#include <optional>

namespace vek {

/// Where two capsules touch: midway between their surfaces, with the normal from the first to the second.
struct CapsuleTouch {
    Point point;
    Direction normal;
    float error;
};

/// Capsules touch when their gap is below `epsilon` plus what is closed of it by `approach`, the motion of
/// the first relative to the second. Axes that cross give no normal, and so no contact.
std::optional<CapsuleTouch> findTouch(const LineSegment& axis1, float radius1, const LineSegment& axis2,
                                      float radius2, float epsilon, const Vector& approach);

/// The same for capsules of characters, which do not look ahead, and of which each needs a body.
std::optional<CapsuleTouch> findTouch(const CharacterGeometry& capsule1, const CharacterGeometry& capsule2,
                                      float epsilon);

/// The contacts that an item has taken from a module's pool. This is a view of the item's array.
class PooledContacts {
public:
    /// The module may be null for releasing, and then the contacts are deleted.
    PooledContacts(const Item* owner, Array<RBContactConstraint*>& contacts, RigidBodyModule* module)
        : m_owner(owner), m_contacts(contacts), m_module(module) {}

    /// A new contact, which is in the step under way.
    /// @{
    RBContactConstraint& add(float staticFriction, float dynamicFriction, float restitution);
    /// Only the first contact mixes the materials; later ones copy from it.
    RBContactConstraint& add(const RBMaterial* material1, const RBMaterial* material2);
    /// @}

    /// Gives back the contacts of a step that is over.
    void release();

    /// Gives them back at any time: a handler may end a pair between the detection and the solve.
    void withdraw();

private:
    const Item* m_owner;
    Array<RBContactConstraint*>& m_contacts;
    RigidBodyModule* m_module;
};

/// Describes a contact that has a capsule as its side 2. Side 1 is another capsule, or a body's element.
/// @{
void fillContact(RBContactConstraint& contact, const CharacterGeometry& capsule1,
                 const CharacterGeometry& capsule2, const CapsuleTouch& touch);
void fillContact(RBContactConstraint& contact, RBElement& element, int geometryData,
                 const CharacterGeometry& capsule, const CapsuleTouch& touch);
/// @}

} // namespace vek
