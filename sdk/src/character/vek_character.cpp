/*
 * Runs a tree of bones, with its capsules, bodies and joints, as one entity in an engine. update
 * calls synchronize, which first brings the bones' frames up to date and then rebuilds the joints
 * and rigid body elements whose flags were cleared. Moves of the whole figure synchronize first,
 * so that they start from current frames. Copies are made by writing and reading the character,
 * and reading gathers the whole skeleton before any of it is adopted.
 */
#include "character/vek_character.h"

#include "character/vek_bonetree.h"
#include "character/vek_characterelement.h"
#include "character/vek_charactergeometry.h"
#include "character/vek_charactermotionevent.h"
#include "character/vek_characterrigidbody.h"
#include "character/vek_entityconnection.h"
#include "rigidbody/vek_rbmaterial.h"
#include "serialize/vek_binaryserializeinputadapter.h"
#include "serialize/vek_binaryserializeoutputadapter.h"
#include "vek_engine.h"
#include "vek_growablememorybuffer.h"
#include "vek_itempin.h"
#include "vek_memoryinputstream.h"
#include "vek_memoryoutputstream.h"
#include "vek_profiler.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <utility>

namespace vek {
namespace {

constexpr float defaultStaticFriction = 0.95f;
constexpr float defaultDynamicFriction = 0.9f;
constexpr float defaultRestitution = 0.05f;

constexpr unsigned short firstVersionWithInlineMaterial = 0x1501;

/// Whether `ancestor` lies above `bone`, with no simulated bone between them.
bool isCloseAncestor(const Bone* ancestor, const Bone* bone) {
    // `ancestor` may itself be simulated; only bones strictly between count. In a chain A, B, C
    // with B simulated, B is close to C but A is not. A bone is not its own close ancestor.
    const Bone* above = bone->getParent();
    while (above && above != ancestor && !above->isSimulated())
        above = above->getParent();
    return above == ancestor;
}

unsigned writeForCloning(Item* item, GrowableMemoryBuffer& buffer) {
    MemoryOutputStream stream(&buffer);
    BinarySerializeOutputAdapter out(&stream, nullptr);
    // Must match the setting on the reading adapter in clone.
    out.setInProcess(true);
    return out.writeItem(item, true, "__character_clone_tmp__");
}

} // namespace

Character::Character() {
    RemoteDebug::createObject(this, DebugObjectType::Character, className());
}

Character::Character(Bone* root) : Character() {
    m_material.reset(VEK_NEW RBMaterial(defaultStaticFriction, defaultDynamicFriction, defaultRestitution));
    m_material->setManaged(true);
    m_defaultElement = VEK_NEW CharacterElement(m_material.get());
    insertElement(m_defaultElement);

    m_rootBone = root;
    if (root) {
        // The character has to be set first, since updating the centre of mass reads it to
        // recognise the root and to flag the joint properties.
        root->setCharacter(this);
        root->updateCenterOfMass();
        RemoteDebug::addChild(this, root);
    }
}

// The character owns the bones in its list.
Character::~Character() {
    for (const Bone* bone : m_bones)
        delete bone;
}

// Bones

int Character::getBoneIndex(const char* name) const {
    // Names need not be unique: the first match in list order wins, and -1 means there is none.
    const auto found = std::find_if(m_bones.begin(), m_bones.end(),
                                    [name](const Bone* bone) { return bone->m_name == name; });
    return found != m_bones.end() ? static_cast<int>(found - m_bones.begin()) : -1;
}

void Character::insertBone(Bone* bone) {
    // A bone that is already listed keeps its index, so adoptSkeleton can fix the order by
    // inserting the listed bones first.
    if (!m_bones.contains(bone))
        m_bones.append(bone);
}

// Capsules

template <typename Visitor>
void Character::forEachCharacterElement(Visitor visit) const {
    for (Element* element : getElements())
        if (auto* characterElement = itemCast<CharacterElement>(element))
            visit(*characterElement);
}

void Character::setMaterial(RBMaterial* material) {
    if (m_defaultElement)
        m_defaultElement->setMaterial(material);
}

RBMaterial* Character::getMaterial() const {
    return m_defaultElement ? m_defaultElement->getMaterial() : nullptr;
}

void Character::insertGeometry(Bone* bone1, Bone* bone2, float radius, unsigned collisionGroupMask) {
    if (!m_defaultElement || !bone1 || !bone2)
        return;
    // The bones may be given in either order, but the upper one is passed on first. Pairs that are
    // not in line, or have a simulated bone between them, are ignored silently.
    if (isCloseAncestor(bone1, bone2))
        m_defaultElement->insertGeometry(bone1, bone2, radius, collisionGroupMask);
    else if (isCloseAncestor(bone2, bone1))
        m_defaultElement->insertGeometry(bone2, bone1, radius, collisionGroupMask);
}

void Character::removeGeometry(const Bone* bone1, const Bone* bone2) {
    // Insertion uses the default element only, but removal goes through all capsule elements,
    // since others may hold the pair too.
    forEachCharacterElement([=](CharacterElement& element) { element.removeGeometry(bone1, bone2); });
}

void Character::removeBoneGeometries(const Bone* bone) {
    forEachCharacterElement([=](CharacterElement& element) { element.removeBoneGeometries(bone); });
}

void Character::setGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2, unsigned mask) {
    if (m_defaultElement)
        m_defaultElement->setGeometryCollisionGroupMask(bone1, bone2, mask);
}

unsigned Character::getGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2) const {
    return m_defaultElement ? m_defaultElement->getGeometryCollisionGroupMask(bone1, bone2) : 0;
}

// Life in an engine

void Character::onInsert() {
    const ItemPin pin(this);
    invalidatePairList();
    if (!m_rootBone)
        return;

    m_rootBone->setCharacter(this);
    // Without a root body there is nothing to connect, and m_entityConnection is left as it is.
    if (RigidBody* rootBody = m_rootBone->getRigidBody(); rootBody && getEngine()) {
        m_entityConnection = VEK_NEW EntityConnection(this, rootBody);
        m_entityConnection->setManaged(true);
        getEngine()->insert(m_entityConnection);
    }
}

void Character::onRemove() {
    releaseContacts();
    if (!m_rootBone)
        return;

    Engine* const engine = getEngine();
    // The member is cleared before the connection is destroyed, so nothing called from there can
    // find the old pointer.
    engine->destroy(std::exchange(m_entityConnection, nullptr));
    m_rootBone->removeRBElements();
    // All joints go before the first body, so that no body is removed while a joint of the figure
    // still holds it. The bones themselves leave last.
    for (Bone* bone : m_bones)
        if (bone->isJointInserted())
            bone->removeJoint();
    for (Bone* bone : m_bones)
        if (bone->isRigidBodyInserted())
            bone->removeRigidBody();
    for (Bone* bone : m_bones)
        engine->remove(bone);

    // Queued motion events still point to these bones. An event is recognised by its first bone,
    // and one without bones is left alone.
    engine->purgeEvents([this](Event* event) {
        const auto* motion = itemCast<CharacterMotionEvent>(event);
        return motion && motion->getBoneCount() > 0 && motion->getBone(0)->getCharacter() == this;
    });
}

void Character::requestDeactivation() {
    BoundedEntity::requestDeactivation();
    if (m_rootBone)
        m_rootBone->requestDeactivation();
}

void Character::postProcessContacts() {
    if (m_rootBone)
        m_rootBone->postProcessContacts();
}

void Character::update(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterUpdate);
    // Runs before the event is made, so that a handler is told of the new pose.
    synchronize(dt);
    if (m_motionEventHandler && m_rootBone && getEngine())
        getEngine()->queueEvent(VEK_NEW CharacterMotionEvent(this), m_motionEventHandler);
}

void Character::synchronize(float dt) {
    if (!isInsertedIntoEngine() || !m_rootBone)
        return;

    const ItemPin pin(this);
    // Comes first because updating the frames may recompute centres of mass, and that clears
    // m_jointPropertiesValid.
    m_rootBone->updateFrameWithChildren(dt);
    // The flag is set before the work, so a change made during the rebuild clears it again and is
    // picked up next time. The other two flags work the same way.
    if (!std::exchange(m_jointsValid, true)) {
        m_rootBone->removeJoints();
        m_rootBone->insertJoints();
        // Freshly inserted joints need no second pass over their properties.
        m_jointPropertiesValid = true;
    }
    if (!std::exchange(m_jointPropertiesValid, true))
        m_rootBone->updateJointProperties();
    if (!std::exchange(m_rbElementsValid, true)) {
        m_rootBone->removeRBElements();
        m_rootBone->insertRBElements();
    }
    // Needed even without a rebuild, because the frames have moved.
    m_rootBone->repositionRBElements();
}

// The whole figure

/// Makes one rigid motion of the root's frame and of every body.
template <typename Move>
void Character::moveFigure(Move move) {
    // Only the root's frame changes, as the other frames are relative to their parents. Bodies are
    // placed in the world, so each one has to be moved, and the cached absolute frames are
    // dropped.
    if (m_rootBone)
        move(m_rootBone->m_frame);
    for (Bone* bone : m_bones) {
        bone->m_absoluteFrameValid = false;
        if (bone->isSimulated())
            move(*bone->getRigidBody());
    }
}

void Character::translate(const Vector& offset) {
    // Takes over what the bodies have done so far; otherwise the root's frame would be moved from
    // an outdated pose. A dt of 0 produces no animation velocities.
    synchronize(0);
    moveFigure([&](auto& part) { part.translate(offset); });
}

void Character::rotate(const Vector& rotation) {
    synchronize(0);
    // Read after synchronizing, and copied, because the root's own frame is the first thing to
    // turn.
    const Point pivot = m_rootBone ? m_rootBone->getFrame().getOrigin() : Point();
    moveFigure([&](auto& part) { part.rotate(rotation, pivot); });
}

void Character::rotate(const Vector& rotation, const Point& pivot) {
    synchronize(0);
    // The pivot is copied, since it may be the origin of something that is about to move.
    moveFigure([rotation, pivot](auto& part) { part.rotate(rotation, pivot); });
}

void Character::scale(float factor, bool scaleGeometries, bool scaleRBElements, bool scaleMasses,
                      bool scaleDynamics) {
    if (!m_rootBone)
        return;

    // A gap in a joint would otherwise become part of the skeleton.
    const bool compensation = std::exchange(m_jointErrorCompensation, true);
    synchronize(0);
    m_jointErrorCompensation = compensation;

    // One set serves all the bones, so that a geometry shared between elements can be recognised
    // across them.
    Set<RBGeometry*> scaledGeometries;
    for (Bone* bone : m_bones) {
        bone->scale(factor, scaleMasses, scaleDynamics);
        if (scaleRBElements)
            bone->scaleRBElements(factor, scaledGeometries);
    }
    if (scaleGeometries) {
        forEachCharacterElement([factor](CharacterElement& element) {
            for (CharacterGeometry* capsule : element.getGeometries())
                capsule->setRadius(capsule->getRadius() * factor);
        });
    }
    // Every offset has changed, so no cached frame may be kept. The bodies are placed first and
    // the elements after them.
    m_rootBone->reshapeWithChildren(false);
    m_rootBone->repositionRBElements();
}

void Character::reshape() {
    if (m_rootBone)
        m_rootBone->reshapeWithChildren(true);
}

void Character::resetDynamics() {
    for (const Bone* bone : m_bones) {
        if (RigidBody* body = bone->getRigidBody()) {
            body->setVelocity(0, 0, 0, false);
            body->setAngularVelocity(0, 0, 0, false);
        }
    }
}

// Copies

Character* Character::clone(Engine* engine) {
    if (!engine)
        return nullptr;

    GrowableMemoryBuffer buffer;
    const unsigned identifier = writeForCloning(this, buffer);
    // Writing left the position at the end of the buffer.
    buffer.seek(0);

    // With a module, the adapter would take the items from any open snapshot of this character.
    ItemContainer copies;
    MemoryInputStream stream(&buffer);
    BinarySerializeInputAdapter in(&stream, nullptr);
    in.setEngine(engine);
    in.setInProcess(true);
    auto* const copy = itemCast<Character>(in.readItem(identifier, &copies));
    // Anything read before a failure is in `copies` and would be left without an owner.
    if (!copy) {
        copies.destroyAll();
        return nullptr;
    }

    // Items that came along and belong to no one, other than the copy itself, are handed to the
    // copy and deleted with it.
    for (Item* item : copies.getItems()) {
        if (item != copy && !item->isManaged()) {
            item->setManaged(true);
            copy->m_clonedItems.append(std::unique_ptr<Item>(item));
        }
    }
    return copy;
}

void Character::detachRBElements() {
    const ItemPin pin(this);
    if (m_rootBone)
        m_rootBone->removeRBElements();
    // Makes the next synchronize insert the elements again.
    m_rbElementsValid = false;
}

void Character::serialize(SerializeOutputAdapter* out) {
    // Writing touches the live character: its rigid body elements stay out until the next
    // synchronize.
    detachRBElements();
    if (m_rootBone)
        m_rootBone->updateJointProperties();

    // The material comes inline, so the element must not refer to it as well.
    RBMaterial* const material = getMaterial();
    out->writeReferenceInline(material);
    setMaterial(nullptr);
    BoundedEntity::serialize(out);
    // The material was fetched before it was cleared, so the element gets back exactly what it
    // had.
    setMaterial(material);

    // The reader depends on this order: the bones with their count, the root, then the flag.
    out->writeUInt32(m_bones.getCount());
    for (Bone* bone : m_bones)
        out->writeReference(bone);
    out->writeReference(m_rootBone);
    out->writeBool(m_jointErrorCompensation);
}

void Character::serialize(SerializeInputAdapter* in) {
    in->holdReferencedItems();
    const bool hasInlineMaterial = in->getFileVersion() >= firstVersionWithInlineMaterial;
    if (hasInlineMaterial)
        m_material.reset(in->readInline<RBMaterial>());
    BoundedEntity::serialize(in);
    for (const Element* element : getElements())
        in->expect(element->hasCapability(CharacterElement::classID()));
    // Older records have two more fields here. They are read and dropped to keep the stream in
    // step, and the element keeps the material it was read with.
    if (!hasInlineMaterial) {
        in->readSerializedItemIdentifier();
        in->readString();
    }

    // A character comes back whole or not at all.
    Array<Bone*> listedBones;
    for (unsigned left = in->readCount(SerializeInputAdapter::minimumReferenceSize); left > 0; --left) {
        Bone* const bone = itemCast<Bone>(in->readReference());
        if (in->expect(bone != nullptr))
            listedBones.append(bone);
    }
    Bone* const root = itemCast<Bone>(in->readReference());
    m_jointErrorCompensation = in->readBool();
    // Without a root the list must be empty, since no tree could account for its bones.
    in->expect(root ? readSkeleton(in, root, listedBones) : listedBones.isEmpty());
    // Leaves before anything of the skeleton is adopted.
    if (in->hasFailed())
        return;

    m_defaultElement = itemCast<CharacterElement>(getElements().getFirst());
    if (m_material) {
        m_material->setManaged(true);
        setMaterial(m_material.get());
    }
    if (in->adopt(root))
        adoptSkeleton(in, root, listedBones);
    dropForeignCapsules();
}

// Reading can fail the record, which must not happen once bones are adopted, so every bone of the tree is
// read first, without recursion. Says whether the tree reaches every listed bone.
bool Character::readSkeleton(SerializeInputAdapter* in, Bone* root, const Array<Bone*>& listedBones) {
    Set<Bone*> reached;
    Array<Bone*> unfollowed;
    // `reached` also guards against loops: a bone that is referred to twice is followed only once,
    // so the search ends even if the references form a cycle.
    reached.insert(root);
    unfollowed.append(root);
    while (!unfollowed.isEmpty() && !in->hasFailed()) {
        const Bone* bone = unfollowed.getLast();
        unfollowed.resize(unfollowed.getCount() - 1);
        for (const StoredReference& reference : bone->m_storedChildren)
            if (auto* child = itemCast<Bone>(in->follow(reference)); child && reached.insert(child))
                unfollowed.append(child);
    }
    // Bones of the tree that are missing from the list are accepted, but a listed bone outside the
    // tree is not.
    return !in->hasFailed() && std::all_of(listedBones.begin(), listedBones.end(),
                                           [&](Bone* bone) { return reached.contains(bone); });
}

/// The tree decides which bones belong to the character, and the list only their order.
void Character::adoptSkeleton(SerializeInputAdapter* in, Bone* root, const Array<Bone*>& listedBones) {
    m_rootBone = root;
    // Each bone adopts its children as it is entered, which gives the walk the next level to go
    // down to.
    root->forEachInSubtree([this, in](Bone* bone) {
        bone->m_character = this;
        bone->adoptChildren(in);
    });
    // Inserted in list order, which restores the indices the bones had when written. A bone that
    // was not adopted is skipped.
    for (Bone* bone : listedBones)
        if (bone->getCharacter() == this)
            insertBone(bone);

    root->backpatchBone(this, nullptr);
    root->setCharacter(this);
    if (CharacterRigidBody* body = root->getRigidBody())
        body->setConstraintEventHandler(body);
    RemoteDebug::addChild(this, root);
}

void Character::dropForeignCapsules() {
    // Bones are gathered first and their capsules removed afterwards, since removal would change
    // the lists being read. A missing bone is gathered as null, so that capsules lacking an end
    // are dropped as well.
    Set<const Bone*> foreignBones;
    forEachCharacterElement([&](const CharacterElement& element) {
        for (const CharacterGeometry* capsule : element.getGeometries())
            for (const Bone* bone : {capsule->getBone1(), capsule->getBone2()})
                if (!bone || bone->getCharacter() != this)
                    foreignBones.insert(bone);
    });
    for (const Bone* bone : foreignBones)
        removeBoneGeometries(bone);
}

} // namespace vek
