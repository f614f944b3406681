#pragma once

#include "rigidbody/vek_rigidbody.h"
#include "vek_eventhandler.h"

namespace vek {

class Bone;
class Character;

/// The body of a simulated bone, which owns it.
///
/// The body of a character's root is its own constraint event handler: before each solve, it has the
/// character write the motion of its animated bones into their contacts.
class VEK_API CharacterRigidBody : public RigidBody, public EventHandler {
    VEK_ITEM(CharacterRigidBody, RigidBody, 8017)

public:
    CharacterRigidBody(Bone* bone, const Frame& frame, float mass);

    Bone* getBone() const { return m_bone; }

    void handleEvent(Event* event) override;

    using RigidBody::serialize;
    /// Leaves out the elements that belong to bones, by detaching them as saving the character does.
    void serialize(SerializeOutputAdapter* out) override;

protected:
    CharacterRigidBody();

    void onInsert() override;

private:
    friend class Bone;

    Character* getCharacter() const;
    void announce() const;

    Bone* m_bone = nullptr;
};

} // namespace vek
