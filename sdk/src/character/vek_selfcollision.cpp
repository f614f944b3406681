#include "character/vek_capsulecontacts.h"
#include "character/vek_character.h"
#include "character/vek_characterelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "vek_engine.h"
#include "vek_flushableobjectagent.h"
#include "vek_profiler.h"

#include <utility>

namespace vek {
namespace {

constexpr int endOfPartners = -1;

struct BoxedCapsule {
    CharacterGeometry* geometry;
    const RigidBody* body;
    AABB box;
};

/// Valid until the next call.
const Array<BoxedCapsule>& gatherCapsules(const Character& character, float margin) {
    static Scratch<Array<BoxedCapsule>> scratch;
    Array<BoxedCapsule>& capsules = scratch.take();
    for (const Element* element : character.getElements())
        if (const auto* group = itemCast<CharacterElement>(element))
            for (CharacterGeometry* capsule : group->getGeometries())
                capsules.append({capsule, capsule->getRigidBody(), capsule->getBounds(margin)});
    return capsules;
}

bool mayCollide(const BoxedCapsule& capsule1, const BoxedCapsule& capsule2) {
    const CharacterGeometry& a = *capsule1.geometry;
    const CharacterGeometry& b = *capsule2.geometry;
    const auto endsA = [&](const Bone* bone) { return bone == a.getBone1() || bone == a.getBone2(); };
    return (a.getCollisionGroupMask() & b.getCollisionGroupMask()) != 0 && !endsA(b.getBone1()) &&
           !endsA(b.getBone2()) && capsule1.body != capsule2.body;
}

void listPairs(const Array<BoxedCapsule>& capsules, Array<int>& pairList) {
    pairList.clear();
    for (unsigned first = 0; first < capsules.getCount(); ++first) {
        for (unsigned second = first + 1; second < capsules.getCount(); ++second)
            if (mayCollide(capsules[first], capsules[second]))
                pairList.append(static_cast<int>(second));
        pairList.append(endOfPartners);
    }
}

} // namespace

RigidBodyModule* Character::getRigidBodyModule() const {
    return getEngine() ? getEngine()->findModule<RigidBodyModule>() : nullptr;
}

void Character::releaseContacts() {
    PooledContacts(this, m_contacts, getRigidBodyModule()).withdraw();
}

void Character::resolveInternalCollisions() {
    const ProfilerScope scope(ProfilerTask::CharacterInternalCollision);
    m_rigidBodyModule = getRigidBodyModule();
    PooledContacts(this, m_contacts, m_rigidBodyModule).release();
    if (!m_rigidBodyModule)
        return;

    const Array<BoxedCapsule>& capsules = gatherCapsules(*this, m_rigidBodyModule->getCollisionEpsilon() / 2);
    if (!std::exchange(m_pairListValid, true))
        listPairs(capsules, m_pairList);

    const BoxedCapsule* first = capsules.begin();
    for (const int partner : m_pairList) {
        if (partner == endOfPartners) {
            ++first;
            continue;
        }
        // Bones may have changed their type since the list was made.
        const BoxedCapsule& second = capsules[static_cast<unsigned>(partner)];
        if (first->body != second.body && first->box.intersects(second.box))
            checkCollision(first->geometry, second.geometry);
    }
}

void Character::checkCollision(CharacterGeometry* geometry1, CharacterGeometry* geometry2) {
    if (const auto touch = findTouch(*geometry1, *geometry2, m_rigidBodyModule->getCollisionEpsilon()))
        insertContactConstraint(geometry1, geometry2, touch->point, touch->normal, touch->error);
}

void Character::insertContactConstraint(CharacterGeometry* geometry1, CharacterGeometry* geometry2,
                                        const Point& point, const Direction& normal, float error) {
    PooledContacts contacts(this, m_contacts, m_rigidBodyModule);
    const RBMaterial* const material = getMaterial();
    RBContactConstraint& contact =
        material ? contacts.add(material->getNominalStaticFriction(), material->getNominalDynamicFriction(),
                                material->getNominalRestitution())
                 : contacts.add(0, 0, 0);
    fillContact(contact, *geometry1, *geometry2, {point, normal, error});
}

} // namespace vek
