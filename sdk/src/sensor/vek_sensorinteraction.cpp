/*
 * Remembers whether a sensor element and a body element overlap, and sends the sensor's handler an
 * enter or leave event when that answer flips. Movement sets the dirty flag; `doEvents` then
 * recomputes and compares, so a pair at rest costs no overlap test. Element 1 has to be the
 * sensor's and element 2 the body's, as `onInsert` arranges.
 */
#include "sensor/vek_sensorinteraction.h"

#include "rigidbody/vek_rbelement.h"
#include "sensor/vek_sensorelement.h"
#include "sensor/vek_sensorenterevent.h"
#include "sensor/vek_sensorleaveevent.h"
#include "vek_eventhandler.h"
#include "vek_remotedebug.h"

namespace vek {

void SensorInteraction::announce() const {
    if (RemoteDebug::isConnected())
        RemoteDebug::createObject(this, DebugObjectType::Generic, getClassName());
}

const RBElement& SensorInteraction::getBodyElement() const {
    return *static_cast<const RBElement*>(getElement2());
}

bool SensorInteraction::isOverlapping() {
    if (!m_dirty)
        return m_overlapping;
    const bool overlapping = computeOverlap();
    // Storing the answer would hide the change from a handler.
    if (!getSensor()->getSensorEventHandler()) {
        m_overlapping = overlapping;
        m_dirty = false;
    }
    return overlapping;
}

// The swap comes first, since reading the body's placements needs the elements in order. Starting
// from false lets a pair that already overlaps report an enter event.
void SensorInteraction::onInsert() {
    if (!itemCast<SensorElement>(getElement1()))
        swapElements();
    m_overlapping = false;
    m_dirty = true;
    m_bodyPlacementsSeen = getBodyPlacements();
    doEvents();
}

void SensorInteraction::onInteract(float) {
    // The placements seen are not updated here, so if they have changed, the next still test
    // computes once more.
    m_dirty = true;
    doEvents();
}

void SensorInteraction::onStill() {
    // The sensor's own placement marks the answer out of date at once.
    if (const unsigned placements = getBodyPlacements(); placements != m_bodyPlacementsSeen) {
        m_bodyPlacementsSeen = placements;
        m_dirty = true;
    }
    doEvents();
}

unsigned SensorInteraction::getBodyPlacements() const {
    return getBodyElement().getVersion() + getBoundedEntity2()->getVersion();
}

void SensorInteraction::onRemove() {
    // What was reported entering must be reported leaving, wherever the shapes are by now.
    if (EventHandler* handler = getSensor()->getSensorEventHandler(); handler && m_overlapping)
        send<SensorLeaveEvent>(*handler);
}

void SensorInteraction::doEvents() {
    EventHandler* handler = getSensor()->getSensorEventHandler();
    if (!handler || !m_dirty)
        return;
    const bool wasOverlapping = m_overlapping;
    // Stored before the event goes out, so that a handler which asks for the overlap gets the new
    // answer. No member is touched after the send, as the handler may remove the pair.
    m_overlapping = computeOverlap();
    m_dirty = false;
    if (m_overlapping == wasOverlapping)
        return;
    if (m_overlapping)
        send<SensorEnterEvent>(*handler);
    else
        send<SensorLeaveEvent>(*handler);
}

template <typename EventClass>
void SensorInteraction::send(EventHandler& handler) const {
    EventClass event(getSensor(), getElement2());
    handler.handleEvent(&event);
}

} // namespace vek
