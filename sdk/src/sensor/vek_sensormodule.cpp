/*
 * Connects sensors to an engine: while inserted, it registers the interaction classes that pair
 * sensors with rigid body shapes and the readers for their tags, and keeps a set of the engine's
 * sensors. Active pairs are tested as they interact; `afterInteract` then walks the set so that
 * resting pairs are tested too. What `onInsert` registers, `onRemove` takes back from the same
 * tables.
 */
#include "sensor/vek_sensormodule.h"

#include "reader/vek_tagregistration.h"
#include "sensor/vek_boxsensor.h"
#include "sensor/vek_boxsensorelement.h"
#include "sensor/vek_boxsensorrbboxinteraction.h"
#include "sensor/vek_boxsensorrbcapsuleinteraction.h"
#include "sensor/vek_boxsensorrbconvexpolyhedroninteraction.h"
#include "sensor/vek_boxsensorrbsphereinteraction.h"
#include "sensor/vek_boxsensortagreader.h"
#include "sensor/vek_linesensor.h"
#include "sensor/vek_linesensorelement.h"
#include "sensor/vek_linesensorrbinteraction.h"
#include "sensor/vek_linesensortagreader.h"
#include "sensor/vek_spheresensor.h"
#include "sensor/vek_spheresensorelement.h"
#include "sensor/vek_spheresensorrbinteraction.h"
#include "sensor/vek_spheresensortagreader.h"
#include "vek_engine.h"
#include "vek_itemwatch.h"
#include "vek_livewalk.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

// Sphere and line sensors have one class for all four shapes, since they ask the geometry through
// calls common to the shapes. Box sensors need a class for each, which casts the geometry to its
// own type, so a wrong pairing here would break that cast.
constexpr InteractionRegistration interactions[] = {
    interactionBetween<SphereSensorRBInteraction>(ElementId::Box, ElementId::SphereSensor),
    interactionBetween<SphereSensorRBInteraction>(ElementId::Sphere, ElementId::SphereSensor),
    interactionBetween<SphereSensorRBInteraction>(ElementId::Capsule, ElementId::SphereSensor),
    interactionBetween<SphereSensorRBInteraction>(ElementId::ConvexPolyhedron, ElementId::SphereSensor),
    interactionBetween<BoxSensorRBSphereInteraction>(ElementId::Sphere, ElementId::BoxSensor),
    interactionBetween<BoxSensorRBBoxInteraction>(ElementId::Box, ElementId::BoxSensor),
    interactionBetween<BoxSensorRBCapsuleInteraction>(ElementId::Capsule, ElementId::BoxSensor),
    interactionBetween<BoxSensorRBConvexPolyhedronInteraction>(ElementId::ConvexPolyhedron,
                                                               ElementId::BoxSensor),
    interactionBetween<LineSensorRBInteraction>(ElementId::Box, ElementId::LineSensor),
    interactionBetween<LineSensorRBInteraction>(ElementId::Sphere, ElementId::LineSensor),
    interactionBetween<LineSensorRBInteraction>(ElementId::Capsule, ElementId::LineSensor),
    interactionBetween<LineSensorRBInteraction>(ElementId::ConvexPolyhedron, ElementId::LineSensor),
};

constexpr TagRegistration tagReaders[] = {
    {"/boxsensor", newTagReader<BoxSensorTagReader>},
    {"/linesensor", newTagReader<LineSensorTagReader>},
    {"/spheresensor", newTagReader<SphereSensorTagReader>},
};

} // namespace

SensorModule::SensorModule() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

// Covers the sensors and their elements but not the interactions, which are registered through the
// table above.
Item* SensorModule::createInstanceOf(unsigned classID) {
    return createOneOf<SphereSensor, SphereSensorElement, LineSensor, LineSensorElement, BoxSensor,
                       BoxSensorElement>(classID);
}

void SensorModule::onInsert() {
    registerInteractions(interactions);
    registerTagReaders();
    // Sensors that came before the module, or stayed while it was out, are tested from now on too.
    for (Item* item : getEngine()->getItems())
        if (auto* sensor = itemCast<Sensor>(item))
            m_sensors.insert(sensor);
}

void SensorModule::onRemove() {
    unregisterInteractions(interactions);
    unregisterTagReaders();
    // Nothing is carried over to a later insertion: `onInsert` gathers the set anew from the
    // engine's items.
    m_sensors.clear();
}

void SensorModule::registerTagReaders() {
    addTagReaders(getEngine(), tagReaders);
}

void SensorModule::unregisterTagReaders() {
    removeTagReaders(getEngine(), tagReaders);
}

void SensorModule::onItemInserted(Item* item) {
    if (auto* sensor = itemCast<Sensor>(item))
        m_sensors.insert(sensor);
    // The readers are passed on for every item, not just for sensors, and `onItemRemoved` takes
    // them back in the same way.
    addTagReaders(item, tagReaders);
}

void SensorModule::onItemRemoved(Item* item) {
    if (auto* sensor = itemCast<Sensor>(item))
        m_sensors.remove(sensor);
    removeTagReaders(item, tagReaders);
}

void SensorModule::afterInteract(float) {
    // A sensor's handler may take the module out of the engine, or delete it.
    const ItemWatch watch(this);
    // `testStillPairs` copes with its own sensor going away during an event. The check here is for
    // the module, whose set must not be walked further once it is gone.
    forEachLive(m_sensors, [&](Sensor* sensor) {
        sensor->testStillPairs();
        return !watch.isGone();
    });
}

} // namespace vek
