/*
 * Tells handlers which rows concern a body, and how the two bodies of a contact moved against each
 * other before and after the solve. The contact event stores no velocities: those after the solve
 * are read from the bodies, and those before it are found by taking the contact's own impulses
 * back out. Its answers therefore hold only while the bodies exist and keep the velocities that
 * the solve gave them.
 */
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"

#include "rigidbody/vek_rbcollisiondetector.h"
#include "rigidbody/vek_rbconstraint.h"
#include "rigidbody/vek_rbjoint.h"
#include "rigidbody/vek_rigidbody.h"

namespace vek {

namespace {

/// The velocity that `body` would have at `point` without an impulse that it received there.
Vector pointVelocityWithout(const RigidBody& body, const Point& point, const Vector& impulse) {
    const Vector velocity = body.getGlobalPointVelocity(point);
    // Impulses do not move such a body, so there is nothing to take back.
    if (!body.isDynamic())
        return velocity;

    const Vector leverArm = point - body.getOrigin();
    const Vector spin = body.getInertiaTensor().transformInverted(leverArm.cross(impulse), body.getFrame());
    // The impulse changed the velocity at the point by its share of the mass and by the spin it
    // caused. With a mass of 2, an impulse of (0, 4, 0) in line with the origin has no moment, and
    // just (0, 2, 0) is taken off.
    return velocity - impulse * body.getInverseMass() - spin.cross(leverArm);
}

} // namespace

void RBSolveConstraintsEvent::getAllConstraints(RigidBody* body, Array<RBConstraint*>* out) const {
    // A row that names the body on both sides is still appended once. What `out` already holds is
    // kept.
    for (RBConstraint* row : *m_constraints)
        if (row->getBody1() == body || row->getBody2() == body)
            out->append(row);
}

void RBSolveConstraintsEvent::getJointConstraints(RigidBody* body, Array<RBConstraint*>* out) const {
    // The rows come from the joints themselves, not from the rows of the event.
    for (EntityInteraction* interaction : body->getPersistentInteractions())
        if (auto* joint = itemCast<RBJoint>(interaction); joint && joint->isActive())
            joint->collectConstraints(out);
}

void RBSolveConstraintsEvent::getContactConstraints(RigidBody* body, Array<RBConstraint*>* out) const {
    // Contacts hang on the elements of a body rather than on the body, hence the extra loop.
    for (const Element* element : body->getElements())
        for (ElementInteraction* interaction : element->getVolatileInteractions())
            if (auto* detector = itemCast<RBCollisionDetector>(interaction); detector && detector->isActive())
                detector->collectConstraints(out);
}

RBContactEvent::RBContactEvent(RigidBody* body1, RigidBody* body2, const Point& point, const Vector& normal,
                               float normalMagnitude, const Vector& frictionDirection,
                               float frictionMagnitude, RBElement* element1, RBElement* element2,
                               std::intptr_t geometryData1, std::intptr_t geometryData2,
                               std::intptr_t extraGeometryData1, std::intptr_t extraGeometryData2)
    : m_body1(body1),
      m_body2(body2),
      m_point(point),
      m_normal(normal),
      m_normalMagnitude(normalMagnitude),
      m_frictionDirection(frictionDirection),
      m_frictionMagnitude(frictionMagnitude),
      m_element1(element1),
      m_element2(element2),
      m_geometryData1(geometryData1),
      m_geometryData2(geometryData2),
      m_extraGeometryData1(extraGeometryData1),
      m_extraGeometryData2(extraGeometryData2) {}

Vector RBContactEvent::getRelativeVelocityAfter() const {
    return m_body2->getGlobalPointVelocity(m_point) - m_body1->getGlobalPointVelocity(m_point);
}

float RBContactEvent::getRelativeNormalVelocityAfter() const {
    return getRelativeVelocityAfter().dot(m_normal);
}

Vector RBContactEvent::getRelativeTangentialVelocityAfter() const {
    return tangentialPart(getRelativeVelocityAfter());
}

Vector RBContactEvent::getRelativeVelocityBefore() const {
    // Body 2 received this impulse and body 1 its opposite. What other rows did to the bodies in
    // the same solve stays in the result.
    const Vector impulse = getFrictionImpulse() + getNormalImpulse();
    return pointVelocityWithout(*m_body2, m_point, impulse) -
           pointVelocityWithout(*m_body1, m_point, -impulse);
}

float RBContactEvent::getRelativeNormalVelocityBefore() const {
    return getRelativeVelocityBefore().dot(m_normal);
}

Vector RBContactEvent::getRelativeTangentialVelocityBefore() const {
    return tangentialPart(getRelativeVelocityBefore());
}

Vector RBContactEvent::tangentialPart(const Vector& velocity) const {
    // The normal must have unit length. With (0, 1, 0), a velocity of (3, 4, 0) leaves (3, 0, 0).
    return velocity - m_normal * velocity.dot(m_normal);
}

} // namespace vek
