/*
 * Runs the solve of each step and keeps what it needs: the rows, the active bodies, the values for
 * pairs of materials and a pool of contacts. `afterInteract` tells the constraint handlers, passes
 * bodies and rows to the solver, reports the contacts and moves the rows to the solved ones.
 * Handlers may remove bodies, elements or the module itself meanwhile, so an `ItemWatch` is asked
 * after calls to them, and the withdrawing functions take out rows and stop the event being
 * reported. `adopt` and `release` link bodies and joints to the module and undo it.
 */
#include "rigidbody/vek_rigidbodymodule.h"

#include "rigidbody/vek_materialtable.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbjoint.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "rigidbody/vek_rbsolver.h"
#include "rigidbody/vek_rigidbody.h"
#include "vek_engine.h"
#include "vek_eventhandler.h"
#include "vek_flushableobjectagent.h"
#include "vek_itemwatch.h"
#include "vek_prefetch.h"
#include "vek_profiler.h"

#include <algorithm>
#include <functional>

namespace vek {

namespace {

using MaterialOperation = RigidBodyModule::MaterialOperation;

constexpr unsigned spareContactsKept = 4;
// The pool shrinks slowly after a peak, so that a number of contacts that goes up and down does
// not cost an allocation each time. Ten spare contacts become eight, six and then four over three
// steps.
constexpr unsigned spareContactsDeletedPerStep = 2;

/// Bodies that meet part at no more than the speed at which they met.
constexpr float maximumRestitution = 1;

float mix(MaterialOperation operation, float a, float b) {
    switch (operation) {
    case MaterialOperation::Sum:
        return a + b;
    case MaterialOperation::Product:
        return a * b;
    case MaterialOperation::Average:
        return (a + b) * 0.5f;
    }
    // An operation without a case above yields zero.
    return 0;
}

/// The bodies of the coming solve. Empty outside `afterInteract`.
Set<RigidBody*>& solverBodies() {
    // The set is not a member and outlives any module. `solveRows` therefore empties it on every
    // path, and `release` takes out a body that a handler removes before the solve.
    static Scratch<Set<RigidBody*>> scratch;
    return scratch.get();
}

/// Fills each gap with the last element, which is examined in its turn.
template <typename T, typename Predicate>
void removeWhere(Array<T>& array, Predicate predicate) {
    for (unsigned index = 0; index < array.getCount();) {
        if (predicate(array[index]))
            array.removeAt(index);
        else
            ++index;
    }
}

} // namespace

RigidBodyModule::RigidBodyModule(RBSolver* solver)
    : m_solver(solver), m_materialTable(VEK_NEW MaterialTable) {
    if (solver)
        solver->setRigidBodyModule(this);
    // The call is qualified because an override in a derived class could not be reached from a
    // constructor.
    RigidBodyModule::createDBGInformation();
}

RigidBodyModule::~RigidBodyModule() {
    RemoteDebug::removeObject(&m_contactPool, RemoteDebug::detailMask);
    if (m_solver)
        RemoteDebug::removeChild(this, m_solver.get());
    // The pool holds plain pointers, so the contacts left in it are deleted by hand.
    while (!m_contactPool.isEmpty())
        delete m_contactPool.take();
}

void RigidBodyModule::createDBGInformation() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, getClassName());
    VEK_PUBLISH(this, "Collision Epsilon", m_collisionEpsilon);
    VEK_PUBLISH(this, "Angular Damping", m_angularDamping);
    VEK_PUBLISH(this, "Linear Damping", m_linearDamping);
    VEK_PUBLISH(this, "Deactivation Timer", m_deactivationTimer);
    VEK_PUBLISH(this, "Rest Velocity", m_restVelocity);
    VEK_PUBLISH(this, "Deactivation Threshold", m_deactivationThreshold);
    VEK_PUBLISH(this, "Friction Operation", static_cast<unsigned>(m_frictionOperation));
    VEK_PUBLISH(this, "Restitution Operation", static_cast<unsigned>(m_restitutionOperation));
    VEK_PUBLISH(this, "Deactivation Flushing", m_deactivationFlushing);

    // The pool has an entry of its own under the module's. A contact is a child of it while it is
    // spare, and is taken out when it is put to use.
    RemoteDebug::createObject(&m_contactPool, DebugObjectType::Generic, "Constraint Pool",
                              RemoteDebug::detailMask);
    RemoteDebug::addChild(this, &m_contactPool, RemoteDebug::detailMask);
    if (m_solver)
        RemoteDebug::addChild(this, m_solver.get());
}

// Parameters

void RigidBodyModule::setCollisionEpsilon(float epsilon) {
    m_collisionEpsilon = epsilon;
    VEK_REPUBLISH(this, "Collision Epsilon", epsilon);
}

// The damping is the share of the velocity that a fully awake body loses in a second: 0.1 leaves
// 0.9 of it, and 1 or more stops the body in its next step.
void RigidBodyModule::setLinearDamping(float damping) {
    m_linearDamping = damping;
    VEK_REPUBLISH(this, "Linear Damping", damping);
}

void RigidBodyModule::setAngularDamping(float damping) {
    m_angularDamping = damping;
    VEK_REPUBLISH(this, "Angular Damping", damping);
}

void RigidBodyModule::setDeactivationTimer(float seconds) {
    m_deactivationTimer = seconds;
    VEK_REPUBLISH(this, "Deactivation Timer", seconds);
}

// Holds for bodies whose own threshold is negative, and is compared with their kinetic energy per
// unit of mass.
void RigidBodyModule::setDeactivationThreshold(float threshold) {
    m_deactivationThreshold = threshold;
    VEK_REPUBLISH(this, "Deactivation Threshold", threshold);
}

void RigidBodyModule::setDeactivationFlushing(bool flushing) {
    m_deactivationFlushing = flushing;
    VEK_REPUBLISH(this, "Deactivation Flushing", flushing);
}

void RigidBodyModule::setRestVelocity(float speed) {
    m_restVelocity = speed;
    VEK_REPUBLISH(this, "Rest Velocity", speed);
}

void RigidBodyModule::setFrictionOperation(MaterialOperation operation) {
    m_frictionOperation = operation;
    VEK_REPUBLISH(this, "Friction Operation", static_cast<unsigned>(operation));
}

void RigidBodyModule::setRestitutionOperation(MaterialOperation operation) {
    m_restitutionOperation = operation;
    VEK_REPUBLISH(this, "Restitution Operation", static_cast<unsigned>(operation));
}

// Materials

void RigidBodyModule::setMaterialProperties(RBMaterial* material1, RBMaterial* material2,
                                            float dynamicFriction, float staticFriction, float restitution) {
    const MaterialInteraction values{material1, material2, dynamicFriction, staticFriction, restitution};
    if (MaterialInteraction* pair = m_materialTable->findPair(material1, material2))
        *pair = values;
    else
        m_materialTable->insert(VEK_NEW MaterialInteraction(values));
}

void RigidBodyModule::unsetMaterialProperties(RBMaterial* material1, RBMaterial* material2) {
    if (MaterialInteraction* pair = m_materialTable->findPair(material1, material2)) {
        // The table reads the materials through the pointer to hash it, so the pair must leave the
        // table before it is deleted.
        m_materialTable->remove(pair);
        delete pair;
    }
}

// Values set for the pair win over the nominal ones of the two materials. All three results are
// written on either path.
void RigidBodyModule::getMaterialProperties(const RBMaterial* material1, const RBMaterial* material2,
                                            float* dynamicFriction, float* staticFriction,
                                            float* restitution) const {
    // A restitution above 1 would send bodies apart faster than they met, and so make energy.
    if (const MaterialInteraction* pair = m_materialTable->findPair(material1, material2)) {
        *dynamicFriction = pair->dynamicFriction;
        *staticFriction = pair->staticFriction;
        *restitution = std::min(pair->restitution, maximumRestitution);
        return;
    }

    // A missing material counts as zero. A friction of 0.8 against none gives 0.4 as an average
    // and 0 as a product. Restitutions of 0.7 and 0.6 add up to 1.3, which is then cut to 1.
    const auto mixNominal = [&](MaterialOperation operation, auto nominal) {
        return mix(operation, material1 ? (material1->*nominal)() : 0,
                   material2 ? (material2->*nominal)() : 0);
    };
    *dynamicFriction = mixNominal(m_frictionOperation, &RBMaterial::getNominalDynamicFriction);
    *staticFriction = mixNominal(m_frictionOperation, &RBMaterial::getNominalStaticFriction);
    *restitution =
        std::min(mixNominal(m_restitutionOperation, &RBMaterial::getNominalRestitution), maximumRestitution);
}

// Rows

RBContactConstraint* RigidBodyModule::createContactConstraint() {
    RBContactConstraint* contact = m_contactPool.take();
    RemoteDebug::removeChild(&m_contactPool, contact, RemoteDebug::detailMask);
    return contact;
}

RBContactConstraint* RigidBodyModule::createContactConstraint(RBElement* element1, RBElement* element2) {
    float dynamicFriction, staticFriction, restitution;
    getMaterialProperties(element1->getMaterial(), element2->getMaterial(), &dynamicFriction, &staticFriction,
                          &restitution);

    RBContactConstraint* contact = m_contactPool.take();
    contact->setBody1(element1->getRigidBody());
    contact->setBody2(element2->getRigidBody());
    contact->setElement1(element1);
    contact->setElement2(element2);
    contact->setStaticFriction(staticFriction);
    contact->setDynamicFriction(dynamicFriction);
    contact->setRestitution(restitution);
    // A contact from the pool may still carry the magnitudes and limits of its last use. The reset
    // clears those and keeps the values set above.
    contact->reset();
    RemoteDebug::removeChild(&m_contactPool, contact, RemoteDebug::detailMask);
    return contact;
}

void RigidBodyModule::destroyContactConstraint(RBContactConstraint* contact) {
    RemoteDebug::addChild(&m_contactPool, contact, RemoteDebug::detailMask);
    // Nothing is deleted here; `trimContactPool` sees to a surplus at the end of a step.
    m_contactPool.give(contact);
}

void RigidBodyModule::removeConstraint(RBConstraint* constraint) {
    m_constraints.remove(constraint);
}

void RigidBodyModule::withdrawRowsOf(const RigidBody* body) {
    // The lambda is generic because rows and contact events both name two bodies.
    const auto namesBody = [body](const auto* pair) {
        return pair->getBody1() == body || pair->getBody2() == body;
    };
    removeWhere(m_constraints, namesBody);
    // Clearing the pointer makes `reportContact` stop before it asks the removed body for its
    // handler.
    if (m_reportedEvent && namesBody(m_reportedEvent))
        m_reportedEvent = nullptr;
}

void RigidBodyModule::withdrawContactsOf(const RBElement* element) {
    const auto namesElement = [element](const auto* pair) {
        // Null stands for a row that is not a contact, or for no event being reported; neither
        // names the element.
        return pair && (pair->getElement1() == element || pair->getElement2() == element);
    };
    removeWhere(m_constraints,
                [&](const RBConstraint* row) { return namesElement(itemCast<RBContactConstraint>(row)); });
    if (namesElement(m_reportedEvent))
        m_reportedEvent = nullptr;
}

// Membership of the engine

RigidBody* RigidBodyModule::getWorldAnchor() {
    // The anchor is made when it is first asked for, and as a default body it is not dynamic.
    // Outside an engine there may be none, and the result is null.
    if (!m_worldAnchor && getEngine()) {
        m_worldAnchor = VEK_NEW RigidBody();
        getEngine()->insert(m_worldAnchor);
    }
    return m_worldAnchor;
}

void RigidBodyModule::onInsert() {
    registerDetectors();
    registerTagReaders();
    // Items that entered the engine before the module are taken up now.
    for (Item* item : getEngine()->getItems())
        adopt(item);
}

void RigidBodyModule::onRemove() {
    // The module hears of no removal from here on, not even of its anchor's.
    RigidBody* const anchor = m_worldAnchor;
    // This must come before the items are released, as `release` forgets the anchor. The local
    // copy is what is left to destroy it by.
    detachFromAnchor();
    // With the rows gone at once, no release below has to search them.
    m_constraints.clear();
    m_activeBodies.clear();
    for (Item* item : getEngine()->getItems())
        release(item);
    getEngine()->destroy(anchor);

    unregisterDetectors();
    unregisterTagReaders();
}

// Joints to the world stay in the engine when the anchor goes, and must not point at it.
void RigidBodyModule::detachFromAnchor() {
    RigidBody* const anchor = m_worldAnchor;
    if (!anchor || !getEngine()->contains(anchor))
        return;
    // The holders are copied first, since giving up an end may change the list that is being
    // walked.
    Array<EntityInteraction*> holders;
    for (EntityInteraction* interaction : anchor->getPersistentInteractions())
        holders.append(interaction);
    for (EntityInteraction* interaction : holders) {
        auto* joint = itemCast<RBJoint>(interaction);
        if (joint)
            joint->liftBlock();
        if (interaction->getEntity1() == anchor)
            interaction->setEntity1(nullptr);
        if (interaction->getEntity2() == anchor)
            interaction->setEntity2(nullptr);
        // The rows named the anchor too, so they are attached again once the ends have changed.
        if (joint)
            joint->attachRowsToBodies();
    }
}

void RigidBodyModule::adopt(Item* item) {
    // A joint that already has a module keeps it. The same holds for a body below.
    if (auto* joint = itemCast<RBJoint>(item); joint && !joint->m_membership.module)
        joint->m_membership.module = this;

    auto* body = itemCast<RigidBody>(item);
    if (!body)
        return;

    if (!body->m_module) {
        body->m_module = this;
        // A body that woke before it had a module got no timer then, as `restartDeactivationTimer`
        // does nothing without one.
        if (body->isActive())
            body->restartDeactivationTimer();
    }
    if (m_solver)
        m_solver->bodyInserted(body);
    // A body that was active beforehand causes no call of `onEntityActivated`, which otherwise
    // fills this set.
    if (body->isActive())
        m_activeBodies.insert(body);
}

void RigidBodyModule::release(Item* item) {
    if (auto* joint = itemCast<RBJoint>(item); joint && joint->m_membership.module == this)
        joint->m_membership.module = nullptr;

    auto* body = itemCast<RigidBody>(item);
    if (!body)
        return;

    if (body == m_worldAnchor)
        m_worldAnchor = nullptr;
    if (body->m_module == this)
        body->m_module = nullptr;
    if (m_solver)
        m_solver->bodyRemoved(body);
    m_activeBodies.remove(body);
    // A handler may remove the body between the gathering and the solve. It must leave both the
    // set and the rows, or the solver would work on a body that is gone.
    solverBodies().remove(body);
    withdrawRowsOf(body);
}

void RigidBodyModule::onEntityActivated(Entity* entity) {
    if (auto* body = itemCast<RigidBody>(entity))
        m_activeBodies.insert(body);
}

void RigidBodyModule::onEntityDeactivated(Entity* entity) {
    if (auto* body = itemCast<RigidBody>(entity))
        m_activeBodies.remove(body);
}

// The step

void RigidBodyModule::afterInteract(float dt) {
    const ItemWatch self(this); // Any handler may remove or delete the module.
    announceSolve(m_constraintEventHandler, this);
    if (!self.isGone())
        solveRows(dt, self);
    if (!self.isGone())
        reportSolvedRows(self);
    if (!self.isGone())
        trimContactPool();
}

void RigidBodyModule::solveRows(float dt, const ItemWatch& self) {
    Set<RigidBody*>& bodies = solverBodies();
    // Gathering comes after the module's own handler has run, so that the rows it added or removed
    // are taken into account.
    gatherSolverBodies(bodies);
    announceSolveToBodies(bodies, self);
    if (!self.isGone()) {
        const ProfilerScope scope(ProfilerTask::Solve);
        if (m_solver)
            m_solver->solve(&bodies, &m_constraints, dt);
    }
    // This happens even if the module is gone, for the set is shared and must not carry bodies
    // into another solve.
    bodies.clear();
}

void RigidBodyModule::announceSolve(EventHandler* handler, Item* source) {
    if (handler) {
        // The event lives on the stack and refers to the module's own array of rows, so a handler
        // must not keep it.
        RBSolveConstraintsEvent event(&m_constraints, source);
        handler->handleEvent(&event);
    }
}

void RigidBodyModule::gatherSolverBodies(Set<RigidBody*>& bodies) const {
    static Scratch<Array<RigidBody*>> touchedScratch;
    Array<RigidBody*>& touched = touchedScratch.take();
    // Active bodies are added from `m_activeBodies` below, so just the inactive ones are picked
    // from the rows. Comparing with the last one found is a cheap first sieve: in rows that set
    // many active bodies on one inactive ground, the ground is noted once. The set drops other
    // repeats. Both bodies of a row must be set, as neither is checked for null.
    for (const RBConstraint* row : m_constraints)
        for (RigidBody* body : {row->getBody1(), row->getBody2()})
            if (!body->isActive() && (touched.isEmpty() || touched.getLast() != body))
                touched.append(body);

    // In ascending order, no insertion has to shift the set.
    std::sort(touched.begin(), touched.end(), std::less<>());
    for (RigidBody* body : touched)
        bodies.insert(body);
    bodies.insertAll(&m_activeBodies);
}

void RigidBodyModule::announceSolveToBodies(const Set<RigidBody*>& bodies, const ItemWatch& self) {
    // Without any such handler the walk over the bodies is spared.
    if (!isAnyHandlerHeld(CountedHandlerKind::Constraint))
        return;
    for (auto next = bodies.begin(); next != bodies.end() && !self.isGone();) {
        RigidBody* const body = *next++;
        if (EventHandler* handler = body->getConstraintEventHandler()) {
            announceSolve(handler, body);
            // The handler may have removed bodies, this one among them.
            next = std::upper_bound(bodies.begin(), bodies.end(), body, std::less<>());
        }
    }
}

void RigidBodyModule::reportSolvedRows(const ItemWatch& self) {
    m_solvedConstraints.clear();
    if (!m_contactEventHandler && !isAnyHandlerHeld(CountedHandlerKind::Contact)) {
        // With nobody to tell, only the order is left to give: the one in which the loop below takes them.
        if (!m_constraints.isEmpty()) {
            // Rows a, b, c, d come out as a, d, c, b, because removing the first row moves the
            // last into its place.
            m_solvedConstraints.append(m_constraints[0]);
            for (unsigned index = m_constraints.getCount() - 1; index > 0; --index)
                m_solvedConstraints.append(m_constraints[index]);
            m_constraints.clear();
        }
        return;
    }
    while (!m_constraints.isEmpty()) {
        // The row leaves the array before a handler runs, and the loop starts from index 0 each
        // time, so handlers may withdraw other rows in between.
        RBConstraint* const row = m_constraints[0];
        m_constraints.removeAt(0);
        if (m_constraints.getCount() > prefetchDistance) // The rows move up from the end.
            prefetch<sizeof(RBConstraint)>(m_constraints[m_constraints.getCount() - prefetchDistance]);
        if (row->isContactConstraint())
            reportContact(static_cast<const RBContactConstraint&>(*row), self);
        // Past this point the members may no longer exist.
        if (self.isGone())
            return;
        m_solvedConstraints.append(row);
    }
}

inline void RigidBodyModule::reportContact(const RBContactConstraint& contact, const ItemWatch& self) {
    RigidBody* const body1 = contact.getBody1();
    RigidBody* const body2 = contact.getBody2();
    // With no handler for this contact, the event need not be built.
    if (!body1->getContactEventHandler() && !body2->getContactEventHandler() && !m_contactEventHandler)
        return;

    RBContactEvent event(body1, body2, contact.getPoint(), contact.getAxis(), contact.getMagnitude(),
                         contact.getFrictionDirection(), contact.getFrictionMagnitude(),
                         contact.getElement1(), contact.getElement2(), contact.getGeometryData1(),
                         contact.getGeometryData2(), contact.getExtraGeometryData1(),
                         contact.getExtraGeometryData2());
    const auto deliverTo = [&](EventHandler* handler) {
        if (handler)
            handler->handleEvent(&event);
        // Tells whether the next handler may be called. The watch is asked first, as the pointer
        // cannot be read from a deleted module. A null pointer means that a body or an element of
        // the contact was withdrawn.
        return !self.isGone() && m_reportedEvent;
    };

    m_reportedEvent = &event;
    // The short circuit matters: body 2 is asked for its handler only if the first call left the
    // contact intact.
    if (deliverTo(body1->getContactEventHandler()) && deliverTo(body2->getContactEventHandler()))
        deliverTo(m_contactEventHandler);
    // A module that was merely removed still exists and must not keep a pointer to an event on
    // this stack. A deleted one must not be written to.
    if (!self.wasDeleted())
        m_reportedEvent = nullptr;
}

void RigidBodyModule::trimContactPool() {
    for (unsigned i = 0; i < spareContactsDeletedPerStep && m_contactPool.getCount() > spareContactsKept; ++i)
        delete m_contactPool.take();
}

} // namespace vek
