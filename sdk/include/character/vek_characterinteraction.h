#pragma once

#include "vek_array.h"
#include "vek_elementinteraction.h"

namespace vek {

class CharacterElement;
class CharacterGeometry;
class Direction;
class RBContactConstraint;
class RigidBodyModule;

/// Makes the capsules of two characters collide.
///
/// The contacts are found anew in each step. They name no elements, and their geometry data are the addresses
/// of the two `CharacterGeometry`s. Capsules whose axes cross make no contact.
class VEK_API CharacterInteraction : public ElementInteraction {
    VEK_ITEM(CharacterInteraction, ElementInteraction, 8006)

public:
    CharacterInteraction();
    CharacterInteraction(const CharacterInteraction&) = delete;
    CharacterInteraction& operator=(const CharacterInteraction&) = delete;

    void onInteract(float dt) override;
    void onInsert() override;
    void onRemove() override;
    void onDeactivate() override;
    bool hasContact() const override { return !m_contacts.isEmpty(); }

protected:
    /// Returns the contacts to the pool.
    void clear();

    void checkCollision(CharacterGeometry* geometry1, CharacterGeometry* geometry2);
    void insertContactConstraint(CharacterGeometry* geometry1, CharacterGeometry* geometry2,
                                 const Point& point, const Direction& normal, float error);

private:
    const CharacterElement& getCapsules1() const;
    const CharacterElement& getCapsules2() const;
    void findModule();

    Array<RBContactConstraint*> m_contacts;
    /// Looked up again by each hook, since the module may leave the engine before the pair ends.
    RigidBodyModule* m_rigidBodyModule = nullptr;
};

} // namespace vek
