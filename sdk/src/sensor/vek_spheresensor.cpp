/*
 * Implements a spherical sensor and the element that supplies its bounds. The element keeps no
 * radius of its own: it asks the entity it belongs to each time bounds are computed, so the sensor
 * only has to invalidate them after a change.
 */
#include "sensor/vek_spheresensor.h"

#include "sensor/vek_spheresensorelement.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_remotedebug.h"

namespace vek {

SphereSensor::SphereSensor() {
    announce();
}

SphereSensor::SphereSensor(float radius, const Frame& frame) : Sensor(frame), m_radius(radius) {
    announce();
    insertElement(VEK_NEW SphereSensorElement());
}

void SphereSensor::announce() const {
    RemoteDebug::createObject(this, DebugObjectType::Sphere, className());
    VEK_PUBLISH(this, "Radius", m_radius);
}

void SphereSensor::setRadius(float radius) {
    VEK_REPUBLISH(this, "Radius", radius);
    m_radius = radius;
    // Bounds computed earlier still reflect the old radius.
    invalidateBounds();
}

void SphereSensor::serialize(SerializeOutputAdapter* out) {
    Sensor::serialize(out);
    out->writeReal(m_radius);
}

void SphereSensor::serialize(SerializeInputAdapter* in) {
    // The base part comes first, in the order in which the output overload writes it.
    Sensor::serialize(in);
    m_radius = in->readReal();
}

SphereSensorElement::SphereSensorElement() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

bool SphereSensorElement::canBelongTo(const BoundedEntity& owner) const {
    return owner.hasCapability(SphereSensor::classID());
}

void SphereSensorElement::computeBounds(AABB& bounds) {
    // The cast relies on canBelongTo, which accepts only owners with the SphereSensor capability.
    const auto& sensor = *static_cast<const SphereSensor*>(getBoundedEntity());
    const float radius = sensor.getRadius();
    // Rotation does not change a sphere, so the origin of the frame is enough.
    bounds = AABB(sensor.getFrame().getOrigin(), Vector(radius, radius, radius));
}

} // namespace vek
