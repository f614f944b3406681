/*
 * Holds a set of capsules, each spanning two bones, and serves them to collision as one element
 * with one material. A change to the set or to a capsule's mask tells the owning character to
 * invalidate its pair list, if there is a character. Ray queries and bounds walk the whole set,
 * while snapshots store each capsule as its two bones, radius and mask and rebuild it through
 * insertGeometry.
 */
#include "character/vek_characterelement.h"

#include "character/vek_character.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_engine.h"
#include "vek_remotedebug.h"

#include <algorithm>

namespace vek {
namespace {

/// Two references, a radius and a mask.
constexpr unsigned minimumCapsuleRecordSize = 2 * SerializeInputAdapter::minimumReferenceSize + 8;

/// The range of some vectors along each axis.
class Spread {
public:
    // Starting from a real value matters: the range then never holds a point outside what was
    // included.
    explicit Spread(const Tuple& first) : m_low(first), m_high(first) {}

    void include(const Tuple& value) {
        for (int axis = 0; axis < 3; ++axis) {
            m_low[axis] = std::min(m_low[axis], value[axis]);
            m_high[axis] = std::max(m_high[axis], value[axis]);
        }
    }

    Vector getMiddle() const { return m_low + getHalfWidth(); }
    Vector getHalfWidth() const { return (m_high - m_low) * 0.5f; }

private:
    Vector m_low;
    Vector m_high;
};

} // namespace

CharacterElement::CharacterElement(RBMaterial* material) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    setMaterial(material);
}

// The element owns its capsules, which insertGeometry allocates. The material is only referred to
// and isn't deleted.
CharacterElement::~CharacterElement() {
    for (const CharacterGeometry* capsule : m_geometries)
        delete capsule;
}

bool CharacterElement::canBelongTo(const BoundedEntity& owner) const {
    return itemCast<Character>(&owner);
}

Character* CharacterElement::getCharacter() const {
    return itemCast<Character>(getBoundedEntity());
}

// Null is accepted and leaves the element without a material. The debug link to the old material
// goes before the pointer is overwritten, as it can't be found afterwards.
void CharacterElement::setMaterial(RBMaterial* material) {
    if (m_material)
        RemoteDebug::removeChild(this, m_material);
    m_material = material;
    if (material)
        RemoteDebug::addChild(this, material);
}

// Capsules

void CharacterElement::insertGeometry(Bone* bone1, Bone* bone2, float radius, unsigned collisionGroupMask) {
    m_geometries.append(VEK_NEW CharacterGeometry(bone1, bone2, radius, collisionGroupMask));
    RemoteDebug::addChild(this, m_geometries.getLast());
    invalidatePairList();
}

// Removes the first match only. insertGeometry doesn't look for duplicates, so a second capsule
// between the same bones would remain.
void CharacterElement::removeGeometry(const Bone* bone1, const Bone* bone2) {
    if (const int index = findGeometry(bone1, bone2); index >= 0)
        removeGeometryAt(static_cast<unsigned>(index));
}

void CharacterElement::removeBoneGeometries(const Bone* bone) {
    // The index stays put after a removal because the next capsule moves into the freed place.
    // Advancing would skip it.
    for (unsigned index = 0; index < m_geometries.getCount();) {
        if (m_geometries[index]->getBone1() == bone || m_geometries[index]->getBone2() == bone)
            removeGeometryAt(index);
        else
            ++index;
    }
}

void CharacterElement::setGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2, unsigned mask) {
    if (const int index = findGeometry(bone1, bone2); index >= 0) {
        m_geometries[static_cast<unsigned>(index)]->setCollisionGroupMask(mask);
        invalidatePairList();
    }
}

// Returns 0 when no capsule joins the bones, which a caller can't tell from a capsule whose mask
// is 0.
unsigned CharacterElement::getGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2) const {
    const int index = findGeometry(bone1, bone2);
    return index >= 0 ? m_geometries[static_cast<unsigned>(index)]->getCollisionGroupMask() : 0;
}

// The order of the bones doesn't matter: a capsule made from A to B is also found as B to A.
// Returns -1 if there is none.
int CharacterElement::findGeometry(const Bone* bone1, const Bone* bone2) const {
    const auto found =
        std::find_if(m_geometries.begin(), m_geometries.end(), [=](const CharacterGeometry* capsule) {
            return (capsule->getBone1() == bone1 && capsule->getBone2() == bone2) ||
                   (capsule->getBone1() == bone2 && capsule->getBone2() == bone1);
        });
    return found != m_geometries.end() ? static_cast<int>(found - m_geometries.begin()) : -1;
}

void CharacterElement::removeGeometryAt(unsigned index) {
    const CharacterGeometry* const capsule = m_geometries[index];
    // The capsule leaves the array and the debug tree before it is deleted, so neither still
    // points to it when its destructor runs.
    m_geometries.removeAt(index);
    RemoteDebug::removeChild(this, capsule);
    delete capsule;
    invalidatePairList();
}

void CharacterElement::invalidatePairList() const {
    if (Character* character = getCharacter())
        character->invalidatePairList();
}

// Queries

bool CharacterElement::raycast(const Point& origin, const Direction& direction, CharacterGeometry** geometry,
                               float* distance, Point* point, Direction* normal) const {
    CharacterGeometry* hit = nullptr;
    float nearest = maxFloat;
    for (CharacterGeometry* capsule : m_geometries) {
        float t[2];
        const int count = capsule->findIntersections(origin, direction, t);
        if (count == 0)
            continue;
        // The two values may come in either order, so the smaller one is the entry. A ray that
        // starts inside a capsule has a negative entry, say -0.5 with an exit at 2, and that
        // capsule is passed over. On a tie the earlier capsule stays.
        if (const float entry = *std::min_element(t, t + count); entry > 0 && entry < nearest) {
            hit = capsule;
            nearest = entry;
        }
    }
    if (!hit)
        return false;

    const Point hitPoint = origin + direction * nearest;
    // Each output is optional, and none is written on a miss.
    if (geometry)
        *geometry = hit;
    if (point)
        *point = hitPoint;
    if (distance)
        *distance = nearest;
    if (normal)
        *normal = hit->getNormalAt(hitPoint);
    return true;
}

void CharacterElement::computeBounds(AABB& bounds) {
    const Character* const character = getCharacter();
    if (m_geometries.isEmpty()) {
        const Bone* const root = character ? character->getRootBone() : nullptr;
        // Without capsules the bounds shrink to a point: the root bone's origin, or the default
        // point if there is no character or root.
        bounds = AABB(root ? root->getAbsoluteFrame().getOrigin() : Point(), Vector());
        return;
    }

    Spread ends(m_geometries[0]->getStart());
    // The range starts at zero velocity so that the box covers the capsules where they are now as
    // well as where they will be. With ends from 0 to 2 on x, a velocity of 6 and a step of 0.1,
    // the middle is 1 + 3 * 0.1 = 1.3 and the half width is also 1.3, so the box runs from 0 to
    // 2.6.
    Spread velocities(Vector{});
    float radius = 0;
    float spinSquared = 0;
    for (const CharacterGeometry* capsule : m_geometries) {
        ends.include(capsule->getStart());
        ends.include(capsule->getEnd());
        radius = std::max(radius, capsule->getRadius());
        if (const RigidBody* body = capsule->getRigidBody()) {
            velocities.include(body->getVelocity());
            spinSquared = std::max(spinSquared, body->getAngularVelocity().getLengthSquared());
        }
    }

    const RigidBodyModule* const module = character ? character->getRigidBodyModule() : nullptr;
    // With no module the step counts as 0, so the box is that of the capsules at rest, grown by
    // the radius.
    const float dt = module ? getEngine()->getTimeStep() : 0;
    const float turn = std::min(std::sqrt(spinSquared) * dt, 1.f);
    // Allowance for spin: the angle turned in a step, at most 1, times a reach. At 3 radians per
    // second and a step of 0.1, with a half diagonal of 1 and a radius of 0.2, this is 0.3 * 1.2 =
    // 0.36 on each side.
    const float swing = turn * (ends.getHalfWidth().getLength() + radius);
    bounds = AABB(Point(ends.getMiddle() + velocities.getMiddle() * dt),
                  ends.getHalfWidth() + velocities.getHalfWidth() * dt);
    bounds.enlarge(swing + (module ? module->getCollisionEpsilon() : 0) + radius);
}

// Snapshots

void CharacterElement::serialize(SerializeOutputAdapter* out) {
    // The order of the writes is the format. The reading overload must take the same fields in the
    // same order.
    Element::serialize(out);
    out->writeReference(m_material);
    out->writeUInt32(m_geometries.getCount());
    for (const CharacterGeometry* capsule : m_geometries) {
        out->writeReference(capsule->getBone1());
        out->writeReference(capsule->getBone2());
        out->writeReal(capsule->getRadius());
        out->writeUInt32(capsule->getCollisionGroupMask());
    }
}

void CharacterElement::serialize(SerializeInputAdapter* in) {
    Element::serialize(in);
    setMaterial(in->readReferenceTo<RBMaterial>());
    for (unsigned left = in->readCount(minimumCapsuleRecordSize); left > 0; --left) {
        Bone* const bone1 = itemCast<Bone>(in->readReference());
        Bone* const bone2 = itemCast<Bone>(in->readReference());
        const float radius = in->readReal();
        const unsigned collisionGroupMask = in->readUInt32();
        // All four fields are read before this test, so a record whose bones don't resolve is
        // dropped without upsetting the next one. Capsules are appended to those already held.
        if (bone1 && bone2)
            insertGeometry(bone1, bone2, radius, collisionGroupMask);
    }
}

} // namespace vek
