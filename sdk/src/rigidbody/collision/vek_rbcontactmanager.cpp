/*
 * Keeps the contacts of one pair of bodies alive across steps. Each record holds the contact's two
 * points in the frames of their bodies and a constraint row from the module. In a step, begin
 * moves the old contacts with the bodies and drops those that have separated or slid,
 * insertContact adds new points or refreshes old ones, and handOver passes the rows to the module.
 * The tolerance in the settings governs all these tests. A row belongs to its record until release
 * recycles it.
 */
#include "rigidbody/vek_rbcontactmanager.h"

#include "rigidbody/collision/vek_contactrows.h"
#include "vek_linesegment.h"
#include "vek_prefetch.h"
#include "vek_profiler.h"

namespace vek {

RBContactManager::RBContactManager() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "RBContactManager");
}

RBContactManager::~RBContactManager() {
    clear();
    RemoteDebug::removeObject(this);
}

RBContactManager& RBContactManager::operator=(const RBContactManager& other) {
    if (this != &other) {
        clear();
        // Only the settings are copied. The rows stay with the other manager, as sharing them
        // would recycle them twice.
        m_settings = other.m_settings;
    }
    return *this;
}

void RBContactManager::begin(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorContactManager);
    m_settings.timeStep = dt;
    // The rows lie scattered through the module's pool. Asked for all at once, they arrive together.
    for (const RBManagedContact& contact : m_contacts)
        prefetch<sizeof(RBContactConstraint)>(contact.constraint);
    // The index stays put after a removal, because another record has then moved into its place.
    for (unsigned index = 0; index < m_contacts.getCount();) {
        RBManagedContact& contact = m_contacts[index];
        // This must come first: it refreshes the drift, the point and the error that the test
        // reads.
        const Vector normal = updateContact(&contact);
        const RBContactConstraint& row = *contact.constraint;
        if (contact.drift <= square(m_settings.epsilon) &&
            hasContact(row.getBody1(), row.getBody2(), row.getPoint(), normal, row.getConstraintError())) {
            ++index;
        } else {
            // The row is released while its record still exists, since the pointer is read from
            // there.
            release(contact.constraint);
            m_contacts.removeAt(index);
        }
    }
}

void RBContactManager::prefetchContacts() const {
    // Only the first records are asked for: the processor fetches the rest itself as they are read in order.
    constexpr std::size_t fetchedContactCount = 4;
    prefetch<sizeof(RBManagedContact) * fetchedContactCount>(m_contacts.getData());
}

// Moves a contact with its bodies. The normal stays as it was in the world, while each stored
// point follows its own body. Their separation splits into the gap along the normal and the
// squared sideways drift: with normal (0, 1, 0), a separation of (0.03, 0.04, 0) gives a gap of
// 0.04 and a drift of 0.0009.
Vector RBContactManager::updateContact(RBManagedContact* contact) {
    RBContactConstraint& row = *contact->constraint;
    const Vector normal = row.getAxis1().normalize();
    const Point point1 = row.getBody1()->getFrame().transformToParent(contact->localPoint1);
    const Point point2 = row.getBody2()->getFrame().transformToParent(contact->localPoint2);
    const Vector separation = point2 - point1;
    const float gap = separation.dot(normal);
    row.setPoint(point1 + separation * 0.5f);
    row.setConstraintError(gap);
    contact->drift = (separation - normal * gap).getLengthSquared();
    return normal;
}

bool RBContactManager::hasContact(const RigidBody* body1, const RigidBody* body2, const Point& point,
                                  const Vector& normal, float distance) const {
    // Touching or overlapping points count even when the bodies move apart.
    if (distance < m_settings.epsilon)
        return true;
    float margin = 0;
    if (m_settings.velocityScaling > 0) {
        // The normal points from the first body to the second, so the speed is positive when they
        // approach. At a speed of 3, a step of 0.02 and a scaling of 1, the margin is 0.06.
        // Separating bodies get none, rather than a negative one.
        const float closingSpeed =
            (body1->getGlobalPointVelocity(point) - body2->getGlobalPointVelocity(point)).dot(normal);
        margin = std::max(0.f, closingSpeed) * m_settings.timeStep * m_settings.velocityScaling;
    }
    return distance < m_settings.epsilon + margin;
}

void RBContactManager::insertContact(const Point& point1, const Point& point2, const Direction& normal,
                                     std::intptr_t geometryData1, std::intptr_t geometryData2,
                                     RigidBody* body1, RigidBody* body2, RBMaterial* material1,
                                     RBMaterial* material2, std::intptr_t extraGeometryData1,
                                     std::intptr_t extraGeometryData2) {
    const float gap = normal.dot(point2 - point1);
    const Point midpoint = point1.getMidpointTo(point2);
    // The module is needed to create a row, so a first body without one gets no contact.
    if (!body1->getRigidBodyModule() || !hasContact(body1, body2, midpoint, normal, gap))
        return;

    // A reused record keeps its bodies and materials, and everything else about the place is
    // overwritten below.
    RBManagedContact* contact = findContactToReuse(midpoint, normal);
    if (!contact)
        contact = createContact(body1, body2, material1, material2);
    contact->localPoint1 = body1->getFrame().transformToLocal(point1);
    contact->localPoint2 = body2->getFrame().transformToLocal(point2);
    contact->drift = 0;

    RBContactConstraint& row = *contact->constraint;
    row.setGeometryData1(geometryData1);
    row.setGeometryData2(geometryData2);
    row.setExtraGeometryData1(extraGeometryData1);
    row.setExtraGeometryData2(extraGeometryData2);
    row.setPoint(midpoint);
    row.setAxis(normal);
    row.setConstraintError(gap);
}

// Looks for a record to take over among those whose normals nearly agree, which form a patch. One
// within the tolerance is the same contact and keeps its row's state. Otherwise, a full patch
// gives up its nearest record, and a patch with room returns null, so that a new one is made. With
// a maximum of 2, the third separate point replaces one of the first two. The limit holds for a
// patch, not for the whole manager.
RBContactManager::RBManagedContact* RBContactManager::findContactToReuse(const Point& point,
                                                                         const Direction& normal) {
    unsigned patchSize = 0;
    RBManagedContact* nearest = nullptr;
    float nearestSquared = 0;
    for (RBManagedContact& contact : m_contacts) {
        if (!(normal.dot(contact.constraint->getAxis1()) > samePatchCosine))
            continue;
        const float distanceSquared = contact.constraint->getPoint().getSquaredDistanceTo(point);
        if (distanceSquared < square(m_settings.epsilon))
            return &contact;
        ++patchSize;
        if (!nearest || distanceSquared < nearestSquared) {
            nearest = &contact;
            nearestSquared = distanceSquared;
        }
    }
    // The least maximum of 1 means that a full patch has at least one record, so nearest is not
    // null below.
    if (patchSize != std::max(m_settings.maximumContactCount, 1u))
        return nullptr;
    nearest->constraint->reset(); // Its impulse belongs to another place.
    return nearest;
}

// The caller must fill in the points, the axis and the error. The returned pointer is good only
// until the list changes, as another append may move the records.
RBContactManager::RBManagedContact* RBContactManager::createContact(RigidBody* body1, RigidBody* body2,
                                                                    RBMaterial* material1,
                                                                    RBMaterial* material2) {
    RigidBodyModule& module = *body1->getRigidBodyModule();
    RBContactConstraint* row = module.createContactConstraint();
    row->reset();
    row->setBody1(body1);
    row->setBody2(body2);
    mixMaterials(*row, module, material1, material2);
    // The elements are unknown here and are set by handOver.
    row->setElement1(nullptr);
    row->setElement2(nullptr);
    RemoteDebug::addChild(this, row, RemoteDebug::detailMask);
    row->publishEnabled(true);

    m_settings.epsilon = module.getCollisionEpsilon();
    m_contacts.append({Point(), Point(), 0, row});
    return &m_contacts.getLast();
}

void RBContactManager::handOver(RBElement* element1, RBElement* element2, unsigned first) const {
    const unsigned count = m_contacts.getCount();
    for (unsigned index = 0; index < count; ++index) {
        // Starting at `first`, the order wraps round: with 3 contacts and a start of 2, it is 2,
        // 0, 1. An empty list never reaches the division.
        RBContactConstraint* row = m_contacts[(first + index) % count].constraint;
        row->setElement1(element1);
        row->setElement2(element2);
        if (RigidBodyModule* module = row->getBody1()->getRigidBodyModule())
            module->insertConstraint(row);
    }
}

// Slides each contact that is nearer than the tolerance sideways to the core, without moving it
// along its normal. Only the row's point changes. The record keeps its local points, from which
// the next begin computes the point afresh, so the shift doesn't build up.
void RBContactManager::centreContacts(const LineSegment& core, float tolerance) {
    for (const RBManagedContact& contact : m_contacts) {
        RBContactConstraint& row = *contact.constraint;
        if (row.getConstraintError() < tolerance) {
            const Point point = row.getPoint();
            float along = 0;
            core.getSquaredDistanceTo(point, &along);
            row.setPoint(point + row.getAxis1().getPerpendicularProjection(core.getPointAt(along) - point));
        }
    }
}

// Appends to what the array already holds. The manager still owns the rows.
void RBContactManager::collectConstraints(Array<RBConstraint*>* rows) const {
    for (const RBManagedContact& contact : m_contacts)
        rows->append(contact.constraint);
}

void RBContactManager::clear() {
    for (const RBManagedContact& contact : m_contacts) {
        // A row may already have been handed over, so it is withdrawn before it is recycled.
        withdrawContact(contact.constraint);
        release(contact.constraint);
    }
    // The records now point to recycled rows and must not outlive them.
    m_contacts.clear();
}

// Recycling comes last because the debugger calls still use the row. The caller must drop the
// record.
void RBContactManager::release(RBContactConstraint* row) const {
    row->publishEnabled(false);
    RemoteDebug::removeChild(this, row, RemoteDebug::detailMask);
    recycleContact(row);
}

} // namespace vek
