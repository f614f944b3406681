/*
 * Links a rigid body to a bone and passes constraint events on to that bone's character. Only the
 * root bone's body makes itself the event handler, so the character does not process its contacts
 * once for every bone.
 */
#include "character/vek_characterrigidbody.h"

#include "character/vek_character.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "vek_remotedebug.h"

namespace vek {

CharacterRigidBody::CharacterRigidBody() {
    announce();
}

CharacterRigidBody::CharacterRigidBody(Bone* bone, const Frame& frame, float mass)
    : RigidBody(frame, mass), m_bone(bone) {
    announce();
}

void CharacterRigidBody::announce() const {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Bone", static_cast<const Bone*>(nullptr));
}

Character* CharacterRigidBody::getCharacter() const {
    // Null when there is no bone; the callers here check for that before they use the result.
    return m_bone ? m_bone->getCharacter() : nullptr;
}

void CharacterRigidBody::onInsert() {
    RigidBody::onInsert();
    if (const Character* character = getCharacter(); character && character->getRootBone() == m_bone)
        setConstraintEventHandler(this);
}

void CharacterRigidBody::handleEvent(Event* event) {
    if (Character* character = getCharacter(); character && itemCast<RBSolveConstraintsEvent>(event))
        character->postProcessContacts();
}

// When a whole engine is saved, a body's turn may come before its character's.
void CharacterRigidBody::serialize(SerializeOutputAdapter* out) {
    // The elements must be off the body before the base class writes it. An empty list means there
    // is nothing left to detach.
    if (Character* character = getCharacter(); character && !getElements().isEmpty())
        character->detachRBElements();
    RigidBody::serialize(out);
}

} // namespace vek
