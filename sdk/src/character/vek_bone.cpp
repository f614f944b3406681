// A bone's place in its skeleton and in the engine, and its record. The mathematics is in vek_bonemotion.cpp.

#include "character/vek_bone.h"

#include "character/vek_bonetree.h"
#include "character/vek_character.h"
#include "character/vek_characterjoint.h"
#include "character/vek_charactermotionevent.h"
#include "character/vek_characterrigidbody.h"
#include "rigidbody/vek_rbelement.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_engine.h"
#include "vek_itempin.h"
#include "vek_livewalk.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <utility>

namespace vek {
namespace {

// Records from before this version hold no virtual linear velocity, so the reader must not ask for
// one: it would take the bytes of the element count that follows.
constexpr unsigned short firstVersionWithVirtualLinearVelocity = 0x1501;

// Does nothing for an element without a body. The element itself is never deleted here.
void detach(RBElement* element) {
    if (RigidBody* body = element->getRigidBody())
        body->removeElement(element);
}

} // namespace

// Delegates to the constructor without a mass, so a default bone is nameless, has no parent and is
// not made simulated.
Bone::Bone() : Bone("", Frame(), nullptr) {}

// Passes the parent before the mass, and that order alone selects the shared constructor over the
// public one that also takes four arguments. The mass is 0 here.
Bone::Bone(const char* name, const Frame& frame, Bone* parent) : Bone(name, frame, parent, 0) {}

// The type is set only once the shared constructor has linked the bone to its parent. With a
// parent whose character is in an engine, the new body is therefore inserted at once.
Bone::Bone(const char* name, const Frame& frame, float mass, Bone* parent) : Bone(name, frame, parent, mass) {
    setType(BoneType::Simulated);
}

// Does the work for the other constructors. The frame also serves as the first animation target,
// so the two agree until one of them is set.
Bone::Bone(const char* name, const Frame& frame, Bone* parent, float mass)
    : m_name(name), m_frame(frame), m_animationTarget(frame), m_mass(mass) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    publish(true);
    if (parent)
        parent->addChildBone(this);
}

// The bone owns its joint, its body and its elements. The body goes before the elements, because
// `deleteRigidBody` first releases the managed elements it carries, which may belong to other
// bones. Each element is then detached from whatever body still holds it, since a carrier left
// with it would point at freed memory.
Bone::~Bone() {
    delete m_joint;
    deleteRigidBody();
    while (!m_rbElements.isEmpty()) {
        const RBElementInfo& info = *m_rbElements[0];
        delete info.interactionBlock;
        detach(info.element);
        delete info.element;
        m_rbElements.removeAt(0);
    }
}

void Bone::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Name", m_name);
    if (first)
        VEK_PUBLISH(this, "Frame", m_frame);
    VEK_WRITE_PARAMETER(this, first, "Animation target", m_animationTarget);
    VEK_WRITE_PARAMETER(this, first, "Simulated", isSimulated());
    VEK_WRITE_PARAMETER(this, first, "Animation strength", m_animationStrength);
    VEK_WRITE_PARAMETER(this, first, "Maximum angular velocity", m_maximumAngularVelocity);
    VEK_WRITE_PARAMETER(this, first, "Mass", m_mass);
}

void Bone::setName(const char* name) {
    m_name = name;
    VEK_REPUBLISH(this, "Name", m_name);
}

// The animation target stays as it was, although both start from the same frame.
void Bone::setFrame(const Frame& frame) {
    m_frame = frame;
    m_absoluteFrameValid = false;
    VEK_REPUBLISH(this, "Frame", m_frame);
}

void Bone::setAnimationTarget(const Frame& target) {
    m_animationTarget = target;
    VEK_REPUBLISH(this, "Animation target", m_animationTarget);
}

void Bone::setAnimationStrength(float strength) {
    m_animationStrength = strength;
    VEK_REPUBLISH(this, "Animation strength", m_animationStrength);
}

// Null for a bone without a character, and also for one whose character is in no engine. Callers
// use this one test for both cases.
Engine* Bone::getEngine() const {
    return m_character ? m_character->getEngine() : nullptr;
}

// The carrier above is told as well as the bone, since its center of mass may depend on what hangs
// below it.
void Bone::invalidateMassProperties() {
    invalidateCenterOfMass();
    if (Bone* carrier = getParentCarrier())
        carrier->invalidateCenterOfMass();
}

// The type

void Bone::setType(BoneType type) {
    if (type == m_type || (!m_parent && type == BoneType::NotSimulated))
        return;

    const ItemPin pin(m_character);
    // The elements of the whole subtree come off while the old bodies still exist, because the
    // change gives them another carrier. They are not put back here: clearing the character's flag
    // marks that as still to be done.
    removeRBElements();
    m_type = type;
    if (m_character)
        m_character->m_jointsValid = m_character->m_rbElementsValid = false;
    if (isSimulated())
        startSimulating();
    else
        stopSimulating();

    // The bone above gains or loses what this bone carries, so its center of mass must be found
    // anew in both directions of the change.
    if (Bone* carrier = getParentCarrier())
        carrier->invalidateCenterOfMass();
    VEK_REPUBLISH(this, "Simulated", isSimulated());
}

// Without an engine the body is only created; `joinCharacter` inserts it later.
void Bone::startSimulating() {
    invalidateCenterOfMass();
    createRigidBody();
    if (getEngine())
        insertRigidBody();
}

// Works from the outside in: first the joints of the subtree, then the other interactions of the
// body, then the body itself. Deleting the body earlier would leave joints and interactions
// holding a dead pointer.
void Bone::stopSimulating() {
    removeJoints();
    unbindJoints();
    if (Engine* engine = getEngine()) {
        m_virtualAngularVelocity = m_virtualLinearVelocity = Vector();
        // Whatever else holds the body, such as the springs of an upright lock, must not outlast it there.
        forEachLive(m_rigidBody->getPersistentInteractions(),
                    [engine](EntityInteraction* interaction) { engine->remove(interaction); });
        removeRigidBody();
    }
    deleteRigidBody();
}

// The tree

Bone* Bone::addChildBone(Bone* bone) {
    const ItemPin pin(m_character);
    const ItemPin previousPin(bone->m_character);
    // A bone has one parent at most, so it is taken from the old one here. Adding a bone again to
    // its present parent skips this but still runs the steps below.
    if (Bone* previous = bone->m_parent; previous && previous != this) {
        previous->m_children.remove(bone);
        previous->onChildrenChanged();
        RemoteDebug::removeChild(previous, bone);
    }
    m_children.insert(bone);
    // The parent is set before the character, because `setParent` takes out elements and joints,
    // and lifting an interaction block needs the engine of the old character.
    bone->setParent(this);
    bone->setCharacter(m_character);
    onChildrenChanged();
    RemoteDebug::addChild(this, bone);
    return bone;
}

// A bone that is not a direct child is returned untouched. Otherwise the whole subtree leaves the
// character, and its top bone becomes a root. Nothing is deleted.
Bone* Bone::removeChildBone(Bone* bone) {
    const ItemPin pin(m_character);
    if (!m_children.remove(bone))
        return bone;
    // The character goes first here, so that `leaveCharacter` can still reach the engine through
    // it.
    bone->setCharacter(nullptr);
    bone->setParent(nullptr);
    onChildrenChanged();
    RemoteDebug::removeChild(this, bone);
    return bone;
}

void Bone::onChildrenChanged() {
    invalidateMassProperties();
    if (m_character)
        m_character->invalidateBounds();
}

// Cuts the physical ties of the subtree to the old carrier before the link changes. It touches
// neither parent's list of children; the callers do that.
void Bone::setParent(Bone* parent) {
    // Nothing may hold on to the body of the old carrier.
    removeRBElements();
    removeJoints();
    unbindJoints();

    m_parent = parent;
    // A bone without a parent has nothing to be joined to, so its joint lets go of it, but the
    // bone still owns the joint.
    if (!parent && m_joint)
        m_joint->setChildBone(nullptr);
    m_absoluteFrameValid = false;
}

// Each bone leaves its old character before `m_character` changes and joins the new one after,
// since both steps find their engine through that field. Moving a bone within one character also
// passes through both: it leaves and reenters the engine, but not for good.
void Bone::setCharacter(Character* character) {
    forEachInSubtree([character](Bone* bone) {
        bone->setManaged(character != nullptr);
        if (bone->m_character)
            bone->leaveCharacter(character != bone->m_character);
        bone->m_character = character;
        if (character)
            bone->joinCharacter();
    });
}

// With `forGood` false the bone stays listed in the character and keeps its geometries there, and
// only its presence in the engine is undone. `m_character` must still be the old one and must not
// be null.
void Bone::leaveCharacter(bool forGood) {
    if (forGood) {
        m_character->m_bones.remove(this);
        m_character->removeBoneGeometries(this);
    }
    removeRBElements();

    Engine* const engine = getEngine();
    if (!engine)
        return;
    engine->remove(this);
    removeJoints();
    if (isRigidBodyInserted())
        removeRigidBody();
    // Motion events still waiting in the queue would otherwise deliver a bone that no longer
    // belongs to their character.
    if (forGood)
        for (const EventQueueItem& queued : engine->getEventQueue())
            if (auto* motion = itemCast<CharacterMotionEvent>(queued.getEvent()))
                motion->m_bones.remove(this);
}

// The counterpart of `leaveCharacter`, run with the new character already set. Elements and joints
// are only flagged as out of date, since the bones around this one may not have joined yet.
void Bone::joinCharacter() {
    m_character->insertBone(this);
    m_character->m_rbElementsValid = false;

    Engine* const engine = getEngine();
    if (!engine)
        return;
    engine->insert(this);
    if (isSimulated()) {
        if (!isRigidBodyInserted())
            insertRigidBody();
        m_character->m_jointsValid = false;
    }
}

// Reaches every body below this bone too; bones without one are passed over.
void Bone::requestDeactivation() {
    forEachInSubtree([](const Bone* bone) {
        if (bone->m_rigidBody)
            bone->m_rigidBody->requestDeactivation();
    });
}

// The body

void Bone::createRigidBody() {
    m_rigidBody = VEK_NEW CharacterRigidBody(this, Frame(), 1);
    m_rigidBody->setManaged(true);
}

void Bone::deleteRigidBody() {
    if (!m_rigidBody)
        return;

    // The body is still inserted if a snapshot delivered the bone to an engine without a character.
    if (Engine* engine = m_rigidBody->getEngine())
        engine->remove(m_rigidBody);

    // A body deletes its elements, but the managed ones belong to bones.
    for (Element* next = m_rigidBody->getElements().getFirst(); next;)
        if (Element* element = std::exchange(next, next->getNext()); element->isManaged())
            m_rigidBody->removeElement(element);

    // The field is cleared before the destructor runs, so anything that asks the bone meanwhile
    // finds no body.
    delete std::exchange(m_rigidBody, nullptr);
}

// Needs a body, and a character that is in an engine; neither is checked.
void Bone::insertRigidBody() {
    RemoteDebug::addChild(m_character, m_rigidBody);
    VEK_REPUBLISH(m_rigidBody, "Bone", this);
    getEngine()->insert(m_rigidBody);
}

// Asks the body for its engine, not the bone, so it is harmless for a body that is in none.
void Bone::removeRigidBody() {
    RemoteDebug::removeChild(m_character, m_rigidBody);
    VEK_REPUBLISH(m_rigidBody, "Bone", static_cast<const Bone*>(nullptr));
    if (Engine* engine = m_rigidBody->getEngine())
        engine->remove(m_rigidBody);
}

bool Bone::isRigidBodyInserted() const {
    return m_rigidBody && m_rigidBody->isInsertedIntoEngine();
}

// The joint

CharacterJoint* Bone::setJoint(CharacterJoint* joint) {
    const ItemPin pin(m_character);
    if (m_joint) {
        if (isJointInserted())
            removeJoint();
        RemoteDebug::removeChild(this, m_joint);
        m_joint->setManaged(false);
        m_joint->setChildBone(nullptr);
    }
    if (joint) {
        RemoteDebug::addChild(this, joint);
        joint->setManaged(true);
        if (isSimulated() && getEngine())
            m_character->m_jointsValid = false;
    }
    return std::exchange(m_joint, joint);
}

void Bone::insertJoint() {
    getEngine()->insert(m_joint);
}

void Bone::removeJoint() {
    getEngine()->remove(m_joint);
}

bool Bone::isJointInserted() const {
    return m_joint && m_joint->isInserted();
}

// Inserts the joints that are still missing and leaves the others alone, so it may be called
// again. A joint needs a body at both ends: the bone must be simulated and have a carrier above
// it.
void Bone::insertJoints() {
    forEachInSubtree([](Bone* bone) {
        CharacterJoint* const joint = bone->m_joint;
        if (!joint || !bone->isSimulated() || !bone->getParentCarrier() || !bone->getEngine() ||
            bone->isJointInserted())
            return;
        // Binds the joint anew if the bone has moved to another parent since.
        if (joint->getChildBone() != bone || joint->getParentBone() != bone->m_parent)
            joint->setChildBone(bone);
        // Properties and position are brought up to date before the insertion, so that the engine
        // never steps the joint with old ones.
        joint->updateProperties();
        joint->reposition();
        bone->insertJoint();
    });
}

void Bone::removeJoints() {
    forEachInSubtree([](Bone* bone) {
        if (bone->isJointInserted())
            bone->removeJoint();
    });
}

// Only inserted joints are refreshed; `insertJoints` does the same for the others when their turn
// comes.
void Bone::updateJointProperties() {
    forEachInSubtree([](const Bone* bone) {
        if (bone->isJointInserted()) {
            bone->m_joint->updateProperties();
            bone->m_joint->reposition();
        }
    });
}

// Makes the joints let go of what they were bound to. Callers first take them out with
// `removeJoints`, as an inserted joint still needs its bodies.
void Bone::unbindJoints() {
    forEachInSubtree([](const Bone* bone) {
        if (bone->m_joint)
            bone->m_joint->unbind();
    });
}

// Rigid-body elements

void Bone::insertRBElement(RBElement* element, bool blockInteractions) {
    const ItemPin pin(m_character);
    AABB bounds;
    element->computeBounds(bounds, Frame());
    element->setManaged(true);

    RBElementInfo& info = appendRBElement(element, element->getLocalGeometryFrame());
    info.blockInteractions = blockInteractions;
    info.radius = bounds.getExtent().getLength();

    if (const Bone* carrier = getParentSimulatedBone())
        carrier->m_rigidBody->insertElement(element);
    raiseBlock(info);
    invalidateMassProperties();
}

// Each record is allocated on its own, so the returned reference stays valid when the array grows.
Bone::RBElementInfo& Bone::appendRBElement(RBElement* element, const Frame& frame) {
    m_rbElements.append(std::unique_ptr<RBElementInfo>(VEK_NEW RBElementInfo{frame, element}));
    return *m_rbElements.getLast();
}

// Gives the element back to the caller, unmanaged and without a body. An element that the bone
// does not hold is ignored.
void Bone::removeRBElement(RBElement* element) {
    const ItemPin pin(m_character);
    const auto found = std::find_if(m_rbElements.begin(), m_rbElements.end(),
                                    [element](const auto& info) { return info->element == element; });
    if (found == m_rbElements.end())
        return;

    // The record is moved out of the array first, so that it outlives its slot and its block can
    // still be lifted below.
    const std::unique_ptr<RBElementInfo> info = std::move(*found);
    m_rbElements.removeAt(static_cast<unsigned>(found - m_rbElements.begin()));
    invalidateMassProperties();
    detach(element);
    liftBlock(*info);
    element->setManaged(false);
}

// The index is not checked. The frame is relative to the bone and is kept even while the element
// has no body; it then takes effect at a later repositioning.
void Bone::setRBElementFrame(unsigned index, const Frame& frame) {
    m_rbElements[index]->frame = frame;
    placeRBElement(*m_rbElements[index]);
}

void Bone::setRBElementInteractionsBlocked(unsigned index, bool blocked) {
    const ItemPin pin(m_character);
    m_rbElements[index]->blockInteractions = blocked;
    liftBlock(*m_rbElements[index]);
}

// Does nothing if no block is wanted, one exists already or there is no engine, so it can be
// called repeatedly.
void Bone::raiseBlock(RBElementInfo& info) {
    if (!info.blockInteractions || info.interactionBlock || !getEngine())
        return;
    info.interactionBlock = VEK_NEW InteractionBlock(info.element, m_character);
    info.interactionBlock->setManaged(true);
    getEngine()->insert(info.interactionBlock);
}

// A second call finds no block and does nothing. If there is one, the bone must still have its
// engine, which is why blocks are lifted before the character changes.
void Bone::liftBlock(RBElementInfo& info) {
    if (InteractionBlock* block = std::exchange(info.interactionBlock, nullptr))
        getEngine()->destroy(block);
}

// Goes from bone to world and from world to body, as the carrier may be another bone. Without
// rotations, a bone at x = 5 with an element at 1 puts it at 6 in the world; for a body at 4 the
// local frame is then at 2.
void Bone::placeRBElement(const RBElementInfo& info) const {
    if (const RigidBody* body = info.element->getRigidBody()) {
        const Frame inWorld = getAbsoluteFrame().transformToParent(info.frame);
        info.element->setLocalGeometryFrame(body->getFrame().transformToLocal(inWorld));
    }
}

// Puts back what `removeRBElements` took off. Elements that already have a body stay there, but
// their blocks are raised if missing.
void Bone::insertRBElements() {
    forEachInSubtree([](Bone* bone) {
        const Bone* carrier = bone->getParentSimulatedBone();
        if (!carrier)
            return;
        for (const auto& info : bone->m_rbElements) {
            if (!info->element->getRigidBody())
                carrier->m_rigidBody->insertElement(info->element);
            bone->raiseBlock(*info);
        }
    });
}

// The records stay with their bones, so `insertRBElements` can restore everything. Blocks are
// lifted even for elements that have no body.
void Bone::removeRBElements() {
    forEachInSubtree([](Bone* bone) {
        for (const auto& info : bone->m_rbElements) {
            bone->liftBlock(*info);
            RigidBody* const body = info->element->getRigidBody();
            if (!body)
                continue;

            Engine* const engine = body->getEngine();
            // The body is out of the engine while it loses the element, and returns only if it was
            // in there before.
            const bool wasInserted = engine && engine->remove(body);
            detach(info->element);
            if (wasInserted)
                engine->insert(body);
        }
    });
}

void Bone::repositionRBElements() {
    forEachInSubtree([](const Bone* bone) {
        for (const auto& info : bone->m_rbElements)
            bone->placeRBElement(*info);
    });
}

// The record

void Bone::serialize(SerializeOutputAdapter* out) {
    out->writeUInt8(static_cast<std::uint8_t>(m_type));
    out->writeString(m_name);
    out->writeFrame(m_frame);
    out->writeUInt32(m_children.getCount());
    for (Bone* child : m_children)
        out->writeReference(child);
    out->writeReference(m_rigidBody);
    out->writeReal(m_mass);
    out->writeReferenceInline(m_joint);
    out->writeVector(m_centerOfMass);
    out->writeFrame(m_animationTarget);
    out->writeReal(m_animationStrength);
    out->writeReal(m_maximumAngularVelocity);
    out->writeVector(m_virtualAngularVelocity);
    out->writeVector(m_virtualLinearVelocity);

    out->writeUInt32(m_rbElements.getCount());
    for (const auto& info : m_rbElements) {
        out->writeFrame(info->frame);
        out->writeReferenceInline(info->element);
        out->writeBool(info->blockInteractions);
        out->writeReal(info->radius);
    }
}

void Bone::serialize(SerializeInputAdapter* in) {
    m_type = BoneType{in->readUInt8()};
    in->expect(m_type == BoneType::Simulated || m_type == BoneType::NotSimulated);
    m_name = in->readString();
    m_frame = in->readFrame();
    // The children are followed only when a character adopts the bone, so that a long chain of bones is not
    // read one record inside another.
    m_storedChildren.clear();
    for (unsigned left = in->readCount(SerializeInputAdapter::minimumReferenceSize); left > 0; --left)
        m_storedChildren.append(in->readStoredReference());
    // Null if the reference leads to another kind of item. The bone takes the body only at the
    // end, and only if it is simulated.
    auto* const body = itemCast<CharacterRigidBody>(in->readReference());
    m_mass = in->readReal();

    m_joint = in->readInline<CharacterJoint>();
    if (m_joint) {
        m_joint->setManaged(true);
        m_joint->unbind();
    }

    m_centerOfMass = in->readVector();
    m_animationTarget = in->readFrame();
    m_animationStrength = in->readReal();
    m_maximumAngularVelocity = in->readReal();
    m_virtualAngularVelocity = in->readVector();
    if (in->getFileVersion() >= firstVersionWithVirtualLinearVelocity)
        m_virtualLinearVelocity = in->readVector();
    readRBElements(in);

    if (isSimulated() && in->expect(in->adopt(body))) {
        m_rigidBody = body;
        body->m_bone = this;
        for (Element* element : body->getElements())
            element->setManaged(false);
    }
    publish(false);
}

void Bone::readRBElements(SerializeInputAdapter* in) {
    for (unsigned left = in->readCount(SerializeInputAdapter::minimumReferenceSize); left > 0; --left) {
        const Frame frame = in->readFrame();
        RBElement* const element = in->readInline<RBElement>();
        const bool blockInteractions = in->readBool();
        const float radius = in->readReal();
        // All four fields are read before an unreadable element is skipped, so that the next
        // record starts in the right place.
        if (!element)
            continue;

        element->setManaged(true);
        RBElementInfo& info = appendRBElement(element, frame);
        info.blockInteractions = blockInteractions;
        info.radius = radius;
    }
}

// A bone can be adopted only once, which cuts every cycle and every second way to a bone.
void Bone::adoptChildren(SerializeInputAdapter* in) {
    for (const StoredReference& reference : m_storedChildren) {
        // A reference that leads to something other than a bone, or to a bone already adopted, is
        // dropped. Only direct children are handled here.
        if (auto* child = itemCast<Bone>(in->follow(reference)); child && in->adopt(child)) {
            m_children.insert(child);
            child->m_parent = this;
        }
    }
    // The references serve only once, so a second call adopts nothing.
    m_storedChildren = Array<StoredReference>(noStorage);
}

// Rebuilds the links that the record does not hold. Parents follow from the lists of children,
// except for the top bone, whose parent the caller must supply.
void Bone::backpatchBone(Character* /*character*/, Bone* parent) {
    m_parent = parent;
    forEachInSubtree([](Bone* bone) {
        for (Bone* child : bone->m_children)
            child->m_parent = bone;
        bone->m_absoluteFrameValid = false;
        VEK_REPUBLISH(bone, "Name", bone->m_name);
        CharacterJoint* const joint = bone->m_joint;
        // A joint without a child bone was not bound, and stays so. For the others the two ends
        // are written directly, and the properties are updated only after both are right.
        if (joint && joint->getChildBone()) {
            joint->m_parentBone = bone->m_parent;
            joint->m_childBone = bone;
            joint->updateProperties();
        }
        if (bone->m_parent) {
            RemoteDebug::addChild(bone->m_parent, bone);
            if (joint)
                RemoteDebug::addChild(bone, joint);
        }
    });
}

} // namespace vek
