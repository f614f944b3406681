/*
 * Runs a sensor's overlap queries and its tests of resting pairs over the interactions of its
 * first element, the only one it looks at. Each interaction keeps its own answer; the sensor walks
 * them and skips those of other kinds. Moving the sensor marks the answers out of date, but events
 * wait for the next test.
 */
#include "sensor/vek_sensor.h"

#include "sensor/vek_sensorelement.h"
#include "sensor/vek_sensorinteraction.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_itemwatch.h"
#include "vek_livewalk.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

template <typename Visit>
void forEachInteraction(const SensorElement* element, Visit visit) {
    // A sensor without an element has no pairs, so queries on it answer false or add nothing.
    if (!element)
        return;
    for (ElementInteraction* interaction : element->getVolatileInteractions()) {
        if (auto* sensorInteraction = itemCast<SensorInteraction>(interaction))
            visit(*sensorInteraction);
    }
}

} // namespace

Sensor::Sensor(const Frame& frame) : m_frame(frame) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Frame", m_frame);
    setActive(false);
}

SensorElement* Sensor::getSensorElement() const {
    return itemCast<SensorElement>(getElements().getFirst());
}

void Sensor::setFrame(const Frame& frame) {
    VEK_REPUBLISH(this, "Frame", frame);
    m_frame = frame;
    // The interactions compare the body's versions, not the sensor's frame, so without this a
    // resting pair would keep its answer for the old place.
    forEachInteraction(getSensorElement(), [](SensorInteraction& interaction) { interaction.setDirty(); });
    invalidateBounds();
}

void Sensor::testStillPairs() {
    const ItemWatch watch(this);
    const SensorElement* element = getSensorElement();
    if (!element)
        return;
    // A handler may remove or delete the body or the sensor.
    forEachLive(element->getVolatileInteractions(), [&](ElementInteraction* interaction) {
        // Only inactive pairs are tested here. Nothing touches the interaction after `onStill`,
        // whose handler may have ended it, and the walk stops once the sensor itself is gone.
        if (auto* sensorInteraction = itemCast<SensorInteraction>(interaction);
            sensorInteraction && !sensorInteraction->isActive())
            sensorInteraction->onStill();
        return !watch.isGone();
    });
}

void Sensor::forceUpdate() {
    forEachInteraction(getSensorElement(), [](SensorInteraction& interaction) { interaction.forceUpdate(); });
}

bool Sensor::isOverlapping(const BoundedEntity* entity) const {
    bool found = false;
    forEachInteraction(getSensorElement(), [&](SensorInteraction& interaction) {
        // The walk has no early exit, but after a match the short circuit spares the remaining
        // overlap tests. One overlapping element of the entity is enough.
        found = found || (interaction.getBoundedEntity2() == entity && interaction.isOverlapping());
    });
    return found;
}

bool Sensor::isOverlapping(const Element* element) const {
    bool found = false;
    forEachInteraction(getSensorElement(), [&](SensorInteraction& interaction) {
        found = found || (interaction.getElement2() == element && interaction.isOverlapping());
    });
    return found;
}

// Appends without clearing the array first, and once per interaction: an entity with two
// overlapping elements is listed twice.
void Sensor::reportOverlaps(Array<BoundedEntity*>* entities) const {
    forEachInteraction(getSensorElement(), [&](SensorInteraction& interaction) {
        if (interaction.isOverlapping())
            entities->append(interaction.getBoundedEntity2());
    });
}

void Sensor::reportOverlaps(Array<Element*>* elements) const {
    forEachInteraction(getSensorElement(), [&](SensorInteraction& interaction) {
        if (interaction.isOverlapping())
            elements->append(interaction.getElement2());
    });
}

void Sensor::serialize(SerializeOutputAdapter* out) {
    BoundedEntity::serialize(out);
    out->writeEventHandler(m_handler);
    out->writeFrame(m_frame);
}

void Sensor::serialize(SerializeInputAdapter* in) {
    BoundedEntity::serialize(in);
    m_handler = in->readEventHandler();
    m_frame = in->readFrame();
}

} // namespace vek
