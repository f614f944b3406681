/*
 * Keeps the list of active Verlet objects and drives them through each step. Activation and
 * deactivation events maintain the list, in which each object remembers its slot so that it can be
 * found without a search. In a step the objects are first integrated, then the solver corrects
 * their constraints, and last their rest timers are updated from the corrected positions.
 */
#include "verlet/vek_vltmodule.h"

#include "platform/vek_floatmode.h"
#include "vek_engine.h"
#include "vek_profiler.h"
#include "vek_remotedebug.h"
#include "verlet/vek_vltobject.h"
#include "verlet/vek_vltsolver.h"

#include <utility>

namespace vek {

VLTModule::VLTModule(VLTSolver* solver) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    setSolver(solver);
}

VLTModule::~VLTModule() = default;

void VLTModule::setSolver(VLTSolver* solver) {
    // Lets go of the former solver without deleting it, so that setting the same solver again does
    // not destroy it.
    static_cast<void>(m_solver.release());
    m_solver.reset(solver);
    if (solver)
        solver->setVLTModule(this);
}

void VLTModule::onInsert() {
    // Entities that were active before the module came in are picked up here.
    for (Entity* entity : getEngine()->getActiveEntities())
        onEntityActivated(entity);
}

void VLTModule::onRemove() {
    m_activeObjects.clear();
}

void VLTModule::beforeSimulate(float dt) {
    // The first step has no predecessor, so it stands in for its own and integrate rescales by 1.
    if (std::exchange(m_firstStep, false))
        m_previousTimeStep = dt;
}

void VLTModule::beforeInteract(float dt) {
    const ProfilerScope solveScope(ProfilerTask::Solve);
    const ProfilerScope verletScope(ProfilerTask::VerletSolver);
    const NearestRounding rounding;
    // A step of zero length still solves the constraints, but integrates nothing and leaves the
    // rest timers alone.
    if (dt != 0) {
        for (VLTObject* object : m_activeObjects)
            object->integrate(dt, m_previousTimeStep, m_damping);
        // Stored only after the loop, since every object needs the length of the step before.
        m_previousTimeStep = dt;
    }
    if (m_solver)
        m_solver->solve(&m_activeObjects);
    if (dt != 0)
        for (VLTObject* object : m_activeObjects)
            object->updateRest(dt, m_restDistance, m_deactivationTimer);
}

void VLTModule::onEntityActivated(Entity* entity) {
    VLTObject* object = itemCast<VLTObject>(entity);
    // A repeated activation must not list the object twice.
    if (!object || isAtItsSlot(object))
        return;
    object->m_moduleSlot = m_activeObjects.getCount();
    object->m_timeToRest = m_deactivationTimer;
    m_activeObjects.append(object);
}

void VLTModule::onEntityDeactivated(Entity* entity) {
    VLTObject* object = itemCast<VLTObject>(entity);
    if (!object)
        return;
    if (isAtItsSlot(object)) {
        // Must come before the removal, and relies on removeAt filling the gap with the last
        // object. If the object is itself the last, this changes nothing.
        m_activeObjects.getLast()->m_moduleSlot = object->m_moduleSlot;
        m_activeObjects.removeAt(object->m_moduleSlot);
    } else {
        m_activeObjects.remove(object); // A second module has overwritten the slot.
    }
}

// The slot may be stale or belong to the list of another module, so it counts only if it is in
// range and this list holds the object there.
bool VLTModule::isAtItsSlot(const VLTObject* object) const {
    return object->m_moduleSlot < m_activeObjects.getCount() &&
           m_activeObjects[object->m_moduleSlot] == object;
}

} // namespace vek
