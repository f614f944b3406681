/*
 * Collects descriptions of bones, joints, capsules and elements by name, then builds a character
 * from them. Joints and rigid body elements may be given before their bone: they wait in pending
 * maps until insertBone picks them up. computeCharacter links the bone records into trees, builds
 * the bones from the root down, and then adds the elements and capsules, which look up their bones
 * by name. Records sit behind unique pointers, so the links between them survive growth of the
 * arrays.
 */
#include "character/vek_characterfactory.h"

#include "character/vek_character.h"
#include "character/vek_characterelement.h"
#include "character/vek_characterjointball.h"
#include "character/vek_characterjointhinge.h"
#include "character/vek_treewalk.h"
#include "rigidbody/vek_rbelement.h"

#include <cmath>
#include <utility>

namespace vek {

// The order of the fields matters, since the setters fill this by position. A hinge lists none of
// the twist limits, which then stay 0.
struct CharacterFactory::FactoryJoint {
    VEK_ALLOCATED(FactoryJoint)

public:
    enum class Type { Default = 0, Ball = 1, Hinge = 2 };

    Type type = Type::Default;
    Direction axis{};
    Direction boneVector{};
    /// For a ball joint, both are the cone angle.
    float minAngle = 0;
    float maxAngle = 0;
    float damping = 0;
    float minTwist = 0;
    float maxTwist = 0;
};

// Owns the body element until buildBone hands it to a bone.
struct CharacterFactory::RBElementInfo {
    VEK_ALLOCATED(CharacterFactory::RBElementInfo)

public:
    std::unique_ptr<RBElement> element;
    bool block;
};

struct CharacterFactory::FactoryBone {
    VEK_ALLOCATED(FactoryBone)

public:
    /// The record at the top of this one's tree.
    FactoryBone* findTop() {
        FactoryBone* top = this;
        while (top->ancestor)
            top = top->ancestor;
        for (FactoryBone* record = this; record != top;)
            record = std::exchange(record->ancestor, top);
        return top;
    }

    String name;
    String parentName;
    Frame frame;
    float mass;
    bool simulated;
    FactoryJoint joint{};
    RBElementList rbElements{};

    // The true parent, used for building. It must stay apart from the ancestor, which findTop
    // rewrites.
    FactoryBone* parent = nullptr;
    /// The highest ancestor known so far: a short cut for `findTop`.
    FactoryBone* ancestor = nullptr;
    Set<FactoryBone*> children{};
    Bone* bone = nullptr;
};

struct CharacterFactory::FactoryGeometry {
    VEK_ALLOCATED(FactoryGeometry)

public:
    String bone1;
    String bone2;
    float radius;
    unsigned collisionGroupMask;
    String element;
};

struct CharacterFactory::FactoryElement {
    VEK_ALLOCATED(FactoryElement)

public:
    String name;
    unsigned layer;
    RBMaterial* material;
};

namespace {

template <typename T>
std::unique_ptr<T> own(T* record) {
    return std::unique_ptr<T>(record);
}

/// The angle about `axis` from `from` to `to`.
float angleAbout(const Direction& axis, const Direction& from, const Direction& to) {
    const float angle = clampedAsin(axis.dot(from.cross(to)));
    return from.dot(to) < 0 ? pi - angle : angle;
}

/// Makes a range of angles count from `origin`, with its middle within half a turn of 0.
void rebase(float& minAngle, float& maxAngle, float origin) {
    const float middle = std::remainder(0.5f * minAngle + 0.5f * maxAngle - origin, twoPi);
    const float halfWidth = std::abs(0.5f * maxAngle - 0.5f * minAngle);
    minAngle = middle - halfWidth;
    maxAngle = middle + halfWidth;
}

} // namespace

CharacterFactory::CharacterFactory(CoordinateType type) : m_coordinateType(type) {}

// Defined here because the record types are complete only in this file, and the unique pointers
// need complete types to delete them.
CharacterFactory::~CharacterFactory() = default;

void CharacterFactory::reset() {
    // Coordinates become relative whatever type the constructor was given.
    m_coordinateType = CoordinateType::Relative;
    m_bones.clear();
    m_geometries.clear();
    m_elements.clear();
    m_pendingJoints.clear();
    m_pendingRBElements.clear();
}

// Parts

CharacterFactory::FactoryBone* CharacterFactory::getBone(const String& name) const {
    for (const auto& record : m_bones)
        if (record->name == name)
            return record.get();
    return nullptr;
}

void CharacterFactory::insertBone(const char* name, const char* parentName, Frame frame, float mass,
                                  bool simulated) {
    m_bones.append(own(VEK_NEW FactoryBone{name, parentName, frame, mass, simulated}));
    FactoryBone& record = *m_bones.getLast();

    // The joint is copied before its map entry is removed, as the removal destroys the pending
    // record.
    if (const auto* joint = m_pendingJoints.find(record.name)) {
        record.joint = **joint;
        m_pendingJoints.remove(record.name);
    }
    if (RBElementList* elements = m_pendingRBElements.find(record.name)) {
        record.rbElements.swap(*elements);
        m_pendingRBElements.remove(record.name);
    }
}

void CharacterFactory::insertGeometry(const char* bone1, const char* bone2, float radius,
                                      unsigned collisionGroupMask, const char* element) {
    m_geometries.append(own(VEK_NEW FactoryGeometry{bone1, bone2, radius, collisionGroupMask, element}));
}

void CharacterFactory::insertElement(const char* name, unsigned layer, RBMaterial* material) {
    m_elements.append(own(VEK_NEW FactoryElement{name, layer, material}));
}

// Takes ownership of the element. For a bone not added yet, an empty pending list is made first,
// so the lookup below finds one and several elements can wait for the same bone.
void CharacterFactory::insertRBElement(const char* boneName, RBElement* element, bool block) {
    FactoryBone* const record = getBone(boneName);
    if (!record && !m_pendingRBElements.contains(boneName))
        m_pendingRBElements.insert(boneName, RBElementList());
    RBElementList& elements = record ? record->rbElements : *m_pendingRBElements.find(boneName);
    elements.append(own(VEK_NEW RBElementInfo{own(element), block}));
}

// A known bone takes the latest joint. For a bone not added yet, the first joint given is kept.
void CharacterFactory::setJoint(const char* boneName, const FactoryJoint& joint) {
    if (FactoryBone* record = getBone(boneName))
        record->joint = joint;
    else if (!m_pendingJoints.contains(boneName))
        m_pendingJoints.insert(boneName, own(VEK_NEW FactoryJoint(joint)));
}

void CharacterFactory::setBallJoint(const char* boneName, const Direction& axis, const Direction& boneVector,
                                    float coneAngle, float minTwist, float maxTwist, float damping) {
    setJoint(boneName,
             {FactoryJoint::Type::Ball, axis, boneVector, coneAngle, coneAngle, damping, minTwist, maxTwist});
}

void CharacterFactory::setBallJoint(const char* boneName, const Direction& axis, const Direction& boneVector,
                                    float coneAngle, float twistAngle, float damping) {
    setBallJoint(boneName, axis, boneVector, coneAngle, -twistAngle, twistAngle, damping);
}

void CharacterFactory::setBallJoint(const char* boneName, float damping) {
    const Direction xAxis(1, 0, 0);
    setBallJoint(boneName, xAxis, xAxis, pi, pi, damping);
}

// The limits are measured with the bone along boneVector. buildJoint shifts them to count from the
// bone's initial direction.
void CharacterFactory::setHingeJoint(const char* boneName, const Direction& axis, const Direction& boneVector,
                                     float minAngle, float maxAngle, float damping) {
    setJoint(boneName, {FactoryJoint::Type::Hinge, axis, boneVector, minAngle, maxAngle, damping});
}

void CharacterFactory::setHingeJoint(const char* boneName, const Direction& axis, float minAngle,
                                     float maxAngle, float damping) {
    setHingeJoint(boneName, axis, Direction(), minAngle, maxAngle, damping);
}

void CharacterFactory::setHingeJoint(const char* boneName, const Direction& axis, float damping) {
    setHingeJoint(boneName, axis, -pi, pi, damping);
}

// Building

Character* CharacterFactory::computeCharacter() {
    FactoryBone* const root = linkBones();
    if (!root)
        return nullptr;

    // A parent has to be built before its children, because buildBone passes the parent's finished
    // bone to the new one.
    forEachInTree(
        root, [](const FactoryBone* record) { return record->parent; },
        [](const FactoryBone* record) -> const Set<FactoryBone*>& { return record->children; },
        [this](FactoryBone* record) { buildBone(*record); });
    auto* const character = VEK_NEW Character(root->bone);
    for (const auto& element : m_elements)
        buildElement(*element, *character);
    for (const auto& capsule : m_geometries)
        if (capsule->element.isEmpty())
            character->insertGeometry(capsule->bone1.getArray(), capsule->bone2.getArray(), capsule->radius,
                                      capsule->collisionGroupMask);
    return character;
}

/// Finds each record's parent, and returns the root.
CharacterFactory::FactoryBone* CharacterFactory::linkBones() {
    FactoryBone* root = nullptr;
    for (const auto& record : m_bones) {
        // Links made by an earlier call are kept. A record is linked before it is tested, so the
        // root is the first record for which no parent was found.
        if (!record->parent)
            linkToParent(*record);
        if (!root && !record->parent)
            root = record.get();
    }
    return root;
}

// Having no parent yet, the record is the top of its tree, and only a bone of that tree would make a cycle.
void CharacterFactory::linkToParent(FactoryBone& record) {
    if (record.parentName.isEmpty())
        return;
    for (const auto& candidate : m_bones) {
        // The name is matched without regard to case. If A names B and B names A, A is linked to B
        // first; B then finds that A's top is B itself, stays without a parent and becomes a root.
        // A bone naming itself is refused in the same way.
        if (candidate->name.compareToIgnoreCase(record.parentName) == 0 && candidate->findTop() != &record) {
            record.parent = record.ancestor = candidate.get();
            candidate->children.insert(&record);
            return;
        }
    }
}

void CharacterFactory::buildBone(FactoryBone& record) {
    const FactoryBone* const parent = record.parent;
    Frame frame = record.frame;
    FactoryJoint joint = record.joint;
    if (parent && m_coordinateType == CoordinateType::Absolute) {
        // Only local copies are converted. The records must keep their absolute frames, since the
        // children are converted against them later. With an unrotated parent at height 2, a bone
        // at height 5 ends up at 3.
        frame = parent->frame.transformToLocal(frame);
        joint.axis = parent->frame.transformToLocal(joint.axis);
        joint.boneVector = parent->frame.transformToLocal(joint.boneVector);
    }

    record.bone = VEK_NEW Bone(record.name.getArray(), frame, record.mass, parent ? parent->bone : nullptr);
    record.bone->setType(record.simulated ? Bone::BoneType::Simulated : Bone::BoneType::NotSimulated);
    // The root has nothing to be jointed to, so a joint set for it goes unused.
    if (parent)
        record.bone->setJoint(buildJoint(joint, frame.getOrigin()));
    // The bone receives the raw pointer after release, so removing the record afterwards doesn't
    // delete the element.
    for (RBElementList& elements = record.rbElements; !elements.isEmpty(); elements.removeAt(0))
        record.bone->insertRBElement(elements[0]->element.release(), elements[0]->block);
}

CharacterJoint* CharacterFactory::buildJoint(FactoryJoint joint, const Point& boneOrigin) {
    switch (joint.type) {
    case FactoryJoint::Type::Ball:
        return VEK_NEW CharacterJointBall(joint.axis, joint.boneVector, joint.maxAngle, joint.minTwist,
                                          joint.maxTwist, joint.damping);
    case FactoryJoint::Type::Hinge:
        // With a zero bone vector there is no reference pose, and the limits pass through
        // unchanged. The joint was passed by value, so shifting it doesn't alter the record, and
        // building again won't shift twice.
        if (!joint.boneVector.isZero())
            rebase(joint.minAngle, joint.maxAngle,
                   angleAbout(joint.axis, Direction(boneOrigin), joint.boneVector));
        return VEK_NEW CharacterJointHinge(joint.axis, joint.minAngle, joint.maxAngle, joint.damping);
    case FactoryJoint::Type::Default:
        break;
    }
    return VEK_NEW CharacterJointBall(0.0f);
}

void CharacterFactory::buildElement(const FactoryElement& record, Character& character) const {
    auto* const element =
        VEK_NEW CharacterElement(record.material ? record.material : character.getMaterial());
    element->setInteractionLayer(record.layer);
    for (const auto& capsule : m_geometries) {
        if (capsule->element != record.name)
            continue;
        Bone* const bone1 = character.getBone(capsule->bone1.getArray());
        Bone* const bone2 = character.getBone(capsule->bone2.getArray());
        // A capsule is skipped when either bone is missing, for example because it lies outside
        // the tree that was built.
        if (bone1 && bone2)
            element->insertGeometry(bone1, bone2, capsule->radius, capsule->collisionGroupMask);
    }
    character.insertElement(element);
}

} // namespace vek
