/*
 * Keeps a box as a frame and one corner, which holds the half extents along the frame's axes. The
 * element stores no shape: it computes its bounds from the sensor that owns it, so the sensor must
 * invalidate them when the corner changes.
 */
#include "sensor/vek_boxsensor.h"

#include "sensor/vek_boxsensorelement.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_obb.h"
#include "vek_remotedebug.h"

namespace vek {

BoxSensor::BoxSensor() {
    announce();
}

BoxSensor::BoxSensor(const Point& corner, const Frame& frame) : Sensor(frame), m_corner(corner) {
    announce();
    insertElement(VEK_NEW BoxSensorElement());
}

void BoxSensor::announce() const {
    RemoteDebug::createObject(this, DebugObjectType::Box, className());
    VEK_PUBLISH(this, "Corner", m_corner);
}

void BoxSensor::setCorner(const Point& corner) {
    VEK_REPUBLISH(this, "Corner", corner);
    m_corner = corner;
    invalidateBounds();
}

void BoxSensor::serialize(SerializeOutputAdapter* out) {
    Sensor::serialize(out);
    out->writePoint(m_corner);
}

// Must read in the order in which the other overload writes: the base's data, then the corner.
void BoxSensor::serialize(SerializeInputAdapter* in) {
    Sensor::serialize(in);
    m_corner = in->readPoint();
}

BoxSensorElement::BoxSensorElement() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

bool BoxSensorElement::canBelongTo(const BoundedEntity& owner) const {
    return owner.hasCapability(BoxSensor::classID());
}

void BoxSensorElement::computeBounds(AABB& bounds) {
    // The cast relies on `canBelongTo`, which accepts only owners with the box sensor's
    // capability.
    const auto& sensor = *static_cast<const BoxSensor*>(getBoundedEntity());
    const Frame frame = sensor.getFrame();
    bounds = OBB(frame.getBase(), frame.getOrigin(), Vector(sensor.getCorner())).getAABB();
}

} // namespace vek
