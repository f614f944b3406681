/*
 * Keeps a vehicle's components, solves them together and saves and restores them. A solve prepares
 * the components, runs rounds of onSolve on those not yet solved, and ends with afterSolve. The
 * destructor deletes the components still in the list, whereas removeComponent merely detaches one
 * and leaves it to the caller. Inserting or removing a component makes the next solve update the
 * connections first.
 */
#include "vehicle/vek_vehicle.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vehicle/vek_vehiclemodule.h"
#include "vehicle/vek_vmotor.h"
#include "vehicle/vek_vmotordrivenevent.h"
#include "vehicle/vek_vmotordrivingevent.h"
#include "vehicle/vek_vwheel.h"
#include "vehicle/vek_vwheelelement.h"
#include "vehicle/vek_vwheelgroundcontactevent.h"
#include "vek_engine.h"
#include "vek_itempin.h"
#include "vek_profiler.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <cstdint>

namespace vek {
namespace {

/// In a component reference, these stand for the position and for the class id.
constexpr std::uint32_t notInList = 0xFFFFFFFF;
constexpr std::uint32_t nullComponentId = 5020;

/// A solve that cannot converge uses every round, so a file must not be free to choose their number.
constexpr unsigned mostIterationsFromFile = 1000;

// The class id goes first because reading must create the object before it can read its data. A
// null component is the id alone, with nothing after it.
void writeComponent(SerializeOutputAdapter* out, VComponent* component) {
    out->writeUInt32(component ? component->getClassId() : nullComponentId);
    if (component)
        component->serialize(out);
}

/// Null unless a component sent the event.
const VComponent* sourceOf(const Event* event) {
    if (const auto* driving = itemCast<VMotorDrivingEvent>(event))
        return driving->getSource();
    if (const auto* driven = itemCast<VMotorDrivenEvent>(event))
        return driven->getSource();
    const auto* contact = itemCast<VWheelGroundContactEvent>(event);
    return contact ? contact->getSource() : nullptr;
}

} // namespace

Vehicle::Vehicle() {
    Vehicle::createDBGInformation();
}

Vehicle::Vehicle(const Frame& frame, float mass, Matrix inertia)
    : RigidBody(frame, mass, InertiaTensor(inertia)) {
    Vehicle::createDBGInformation();
}

Vehicle::~Vehicle() {
    // removeComponent shortens the list, so index 0 is a new component each time. Deleting comes
    // after it, once the others have been told.
    while (!m_components.isEmpty()) {
        VComponent* component = m_components[0];
        removeComponent(component);
        delete component;
    }
}

void Vehicle::createDBGInformation() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Maximum Iterations", m_maximumIterations);
    VEK_PUBLISH(this, "Linear Tolerance", m_linearTolerance);
    VEK_PUBLISH(this, "Angular Tolerance", m_angularTolerance);
}

void Vehicle::setMaximumIterations(unsigned iterations) {
    m_maximumIterations = iterations;
    VEK_REPUBLISH(this, "Maximum Iterations", m_maximumIterations);
}

void Vehicle::setLinearTolerance(float tolerance) {
    m_linearTolerance = tolerance;
    VEK_REPUBLISH(this, "Linear Tolerance", m_linearTolerance);
}

void Vehicle::setAngularTolerance(float tolerance) {
    m_angularTolerance = tolerance;
    VEK_REPUBLISH(this, "Angular Tolerance", m_angularTolerance);
}

void Vehicle::insertComponent(VComponent* component) {
    component->setVehicle(this);
    component->onInsert();
    // The newcomer joins the list only after this loop, so it is not told of its own insertion.
    for (VComponent* other : m_components)
        other->onComponentInserted(component);
    m_components.append(component);
    invalidateConnections();
}

void Vehicle::removeComponent(VComponent* component) {
    const ItemPin pin(this);
    // Queued events point to their source. They must go before the caller can delete the
    // component.
    if (Engine* engine = getEngine())
        engine->purgeEvents([component](const Event* event) { return sourceOf(event) == component; });
    component->onRemove();
    component->setVehicle(nullptr);
    m_components.remove(component);
    // The slot is emptied, not removed, so that later positions still match the stream: after B
    // leaves A B C, C is still at 2.
    std::replace(m_componentsAsWritten.begin(), m_componentsAsWritten.end(), component,
                 static_cast<VComponent*>(nullptr));
    for (VComponent* other : m_components)
        other->onComponentRemoved(component);
    invalidateConnections();
}

void Vehicle::onRemove() {
    RigidBody::onRemove();
    // Events without a component as their source give null and stay in the queue.
    getEngine()->purgeEvents([this](const Event* event) {
        const VComponent* source = sourceOf(event);
        return source && source->getVehicle() == this;
    });
}

void Vehicle::solve(float dt) {
    const ProfilerScope scope(ProfilerTask::VehicleSolver);
    if (!m_connectionsValid)
        updateConnections();
    // Set after the update, because a component inserted during it would invalidate the
    // connections again and cause another update in the next step.
    m_connectionsValid = true;

    // Taken before beforeSolve, which may already apply impulses. When VehicleModule calls, these
    // velocities include the gain that it lends.
    m_velocityBeforeSolve = getVelocity();
    m_angularVelocityBeforeSolve = getAngularVelocity();
    // The walks go by index because a host's component may change the list.
    for (unsigned index = 0; index < m_components.getCount(); ++index)
        m_components[index]->beforeSolve(dt);
    // The loop ends with a round that finds nothing to do, or at the maximum; a maximum of 0 skips
    // the corrections altogether.
    for (unsigned round = 0; round < m_maximumIterations; ++round)
        if (solveRound(dt))
            break;
    for (unsigned index = 0; index < m_components.getCount(); ++index)
        m_components[index]->afterSolve(dt);
}

// A round that corrected anything returns false even if that solved it, since the correction may
// have disturbed a component checked earlier. If one pass solves everything, it is the second
// round that returns true.
bool Vehicle::solveRound(float dt) {
    bool allSolved = true;
    for (unsigned index = 0; index < m_components.getCount(); ++index) {
        if (VComponent* component = m_components[index]; !component->isSolved()) {
            component->onSolve(dt);
            allSolved = false;
        }
    }
    return allSolved;
}

void Vehicle::serialize(SerializeOutputAdapter* out) {
    RigidBody::serialize(out);
    out->writeUInt32(m_maximumIterations);
    out->writeReal(m_angularTolerance);
    out->writeReal(m_linearTolerance);
    out->writeUInt32(m_components.getCount());
    for (VComponent* component : m_components)
        writeComponent(out, component);
}

void Vehicle::serialize(SerializeInputAdapter* in) {
    RigidBody::serialize(in);
    m_maximumIterations = in->readUInt32();
    // A file that asks for 5000 rounds gets 1000, while an in-process copy keeps its 5000.
    if (!in->isInProcess())
        m_maximumIterations = std::min(m_maximumIterations, mostIterationsFromFile);
    m_angularTolerance = in->readReal();
    m_linearTolerance = in->readReal();
    readComponents(in);
    dropElementsWithoutWheels();
}

void Vehicle::readComponents(SerializeInputAdapter* in) {
    m_componentsAsWritten.clear();
    for (unsigned left = in->readCount(sizeof(std::uint32_t)); left > 0 && !in->hasFailed(); --left) {
        VComponent* component = VehicleModule::createComponent(in->readUInt32());
        // Null entries are kept in this list but not in m_components, because references count
        // them. If the second of three cannot be created, the third is still found at 2 here,
        // though it is at 1 in m_components.
        m_componentsAsWritten.append(component);
        if (!component)
            continue;
        // Not `insertComponent`: a wheel finds its element among those just read, and must not make another.
        component->setVehicle(this);
        // The vehicle is already set, so the component can reach it while reading its own data.
        component->serialize(in);
        m_components.append(component);
    }
}

void Vehicle::dropElementsWithoutWheels() {
    for (Element* next = getElements().getFirst(); next;) {
        auto* element = itemCast<VWheelElement>(next);
        // The successor is fetched before the element can be removed and deleted.
        next = next->getNext();
        if (element && !element->getWheel()) {
            removeElement(element);
            delete element;
        }
    }
}

// A listed component is written as its position alone. Another one follows the marker in full, and
// null becomes the marker and the null id.
void Vehicle::writeReference(SerializeOutputAdapter* out, VComponent* component) const {
    const int index = m_components.find(component);
    out->writeUInt32(index >= 0 ? static_cast<std::uint32_t>(index) : notInList);
    if (index < 0)
        writeComponent(out, component);
}

VComponent* Vehicle::readReference(SerializeInputAdapter* in) const {
    const std::uint32_t index = in->readUInt32();
    if (index != notInList) {
        // Positions refer to the list as it was written; m_components serves when nothing was
        // read. A position beyond the list, or not yet read, gives null.
        const auto& list = m_componentsAsWritten.isEmpty() ? m_components : m_componentsAsWritten;
        return index < list.getCount() ? list[index] : nullptr;
    }

    // This component is a new object that is not added to m_components.
    VComponent* component = VehicleModule::createComponent(in->readUInt32());
    if (component)
        component->serialize(in);
    return component;
}

} // namespace vek
