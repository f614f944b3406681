/*
 * Finds where two capsules touch and turns the touches into contact constraints. findTouch gives
 * the geometry, PooledContacts::add supplies a constraint that is already in the module, and
 * fillContact then sets its sides, point and axis. What was added goes back through release or
 * withdraw, depending on whether the step is over.
 */
#include "character/vek_capsulecontacts.h"

#include "rigidbody/collision/vek_contactrows.h"
#include "rigidbody/vek_rbelement.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <cstdint>

namespace vek {
namespace {

void fillCapsuleSide(RBContactConstraint& contact, const CharacterGeometry& capsule,
                     const CapsuleTouch& touch, const Vector& surfaceVelocity1) {
    // A capsule has no element of its own, so the geometry data holds its address instead. That
    // address is valid only as long as the capsule lives.
    contact.setBody2(capsule.getRigidBody());
    contact.setElement2(nullptr);
    contact.setGeometryData2(reinterpret_cast<std::intptr_t>(&capsule));
    contact.setExtraGeometryData1(0);
    contact.setExtraGeometryData2(0);
    contact.setPoint(touch.point);
    contact.setAxis(touch.normal);
    contact.setConstraintError(touch.error);
    // Side 1 minus side 2, the same sign convention as in Bone::applyVirtualVelocity.
    contact.setRelativeSurfaceVelocity(surfaceVelocity1 - capsule.getVirtualVelocity(touch.point));
}

} // namespace

std::optional<CapsuleTouch> findTouch(const LineSegment& axis1, float radius1, const LineSegment& axis2,
                                      float radius2, float epsilon, const Vector& approach) {
    float s = 0;
    float t = 0;
    axis1.getSquaredDistanceTo(axis2, &s, &t);
    const Point onAxis1 = axis1.getPointAt(s);
    const Direction normal(axis2.getPointAt(t) - onAxis1);
    const float distance = normal.getOriginalLength();
    const float gap = distance - (radius1 + radius2);
    // Only closing motion widens the reach. When the axes nearly meet, the normal is too
    // unreliable to measure the approach by.
    const float margin = distance > epsilon ? std::max(0.f, normal.dot(approach)) : 0;
    // Written as a negated comparison so that a NaN gap gives no contact either.
    if (normal.isZero() || !(gap < epsilon + margin))
        return std::nullopt;
    // With radii 1 and 0.5, axes 1.6 apart and epsilon 0.05, the gap is 0.1, the point lies 1.05
    // from the first axis and the error is 0.075. The gap is negative when the capsules overlap.
    return CapsuleTouch{onAxis1 + normal * (radius1 + gap / 2), normal, gap - epsilon / 2};
}

std::optional<CapsuleTouch> findTouch(const CharacterGeometry& capsule1, const CharacterGeometry& capsule2,
                                      float epsilon) {
    if (!capsule1.getRigidBody() || !capsule2.getRigidBody())
        return std::nullopt;
    return findTouch(capsule1.getAxis(), capsule1.getRadius(), capsule2.getAxis(), capsule2.getRadius(),
                     epsilon, Vector());
}

RBContactConstraint& PooledContacts::add(float staticFriction, float dynamicFriction, float restitution) {
    RBContactConstraint* const contact = m_module->createContactConstraint();
    // A pooled contact may still hold values from its last use.
    contact->reset();
    contact->setStaticFriction(staticFriction);
    contact->setDynamicFriction(dynamicFriction);
    contact->setRestitution(restitution);
    RemoteDebug::addChild(m_owner, contact, RemoteDebug::detailMask);
    m_contacts.append(contact);
    // The contact goes in before it has bodies, so the caller must fill it through the returned
    // reference before the solve.
    m_module->insertConstraint(contact);
    return *contact;
}

RBContactConstraint& PooledContacts::add(const RBMaterial* material1, const RBMaterial* material2) {
    if (!m_contacts.isEmpty()) {
        // While contacts are held, the materials passed in have no effect.
        const RBContactConstraint& first = *m_contacts[0];
        return add(first.getStaticFriction(), first.getDynamicFriction(), first.getRestitution());
    }
    RBContactConstraint& contact = add(0, 0, 0);
    mixMaterials(contact, *m_module, material1, material2);
    return contact;
}

// Does not take the constraints out of the module's step, which is why withdraw does that first.
void PooledContacts::release() {
    for (RBContactConstraint* contact : m_contacts) {
        RemoteDebug::removeChild(m_owner, contact, RemoteDebug::detailMask);
        if (m_module)
            m_module->destroyContactConstraint(contact);
        else
            delete contact;
    }
    m_contacts.clear();
}

void PooledContacts::withdraw() {
    if (m_module)
        for (RBContactConstraint* contact : m_contacts)
            m_module->removeConstraint(contact);
    release();
}

void fillContact(RBContactConstraint& contact, const CharacterGeometry& capsule1,
                 const CharacterGeometry& capsule2, const CapsuleTouch& touch) {
    contact.setBody1(capsule1.getRigidBody());
    contact.setElement1(nullptr);
    contact.setGeometryData1(reinterpret_cast<std::intptr_t>(&capsule1));
    fillCapsuleSide(contact, capsule2, touch, capsule1.getVirtualVelocity(touch.point));
}

void fillContact(RBContactConstraint& contact, RBElement& element, int geometryData,
                 const CharacterGeometry& capsule, const CapsuleTouch& touch) {
    contact.setBody1(element.getRigidBody());
    contact.setElement1(&element);
    contact.setGeometryData1(geometryData);
    fillCapsuleSide(contact, capsule, touch, Vector());
}

} // namespace vek
