/*
 * Keeps a segment that starts at the frame's origin and runs along its x axis for the sensor's
 * length. The element reads both from its owner when it computes its bounds, so a new length has
 * to invalidate them.
 */
#include "sensor/vek_linesensor.h"

#include "sensor/vek_linesensorelement.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_remotedebug.h"

namespace vek {

LineSensor::LineSensor() {
    announce();
}

LineSensor::LineSensor(float length, const Frame& frame) : Sensor(frame), m_length(length) {
    announce();
    insertElement(VEK_NEW LineSensorElement());
}

void LineSensor::announce() const {
    RemoteDebug::createObject(this, DebugObjectType::Line, className());
    VEK_PUBLISH(this, "Length", m_length);
}

void LineSensor::setLength(float length) {
    VEK_REPUBLISH(this, "Length", length);
    m_length = length;
    invalidateBounds();
}

void LineSensor::serialize(SerializeOutputAdapter* out) {
    Sensor::serialize(out);
    out->writeReal(m_length);
}

void LineSensor::serialize(SerializeInputAdapter* in) {
    Sensor::serialize(in);
    m_length = in->readReal();
}

LineSensorElement::LineSensorElement() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

bool LineSensorElement::canBelongTo(const BoundedEntity& owner) const {
    return owner.hasCapability(LineSensor::classID());
}

void LineSensorElement::computeBounds(AABB& bounds) {
    const auto& sensor = *static_cast<const LineSensor*>(getBoundedEntity());
    const Frame frame = sensor.getFrame();
    // The box is built from a centre and half extents, so the extents must lose their sign: length
    // 4 along (0, -1, 0) gives a half of (0, -2, 0), which moves the centre by -2 in y but leaves
    // extents of (0, 2, 0).
    const Vector half = frame.getXAxis() * (0.5f * sensor.getLength());
    bounds = AABB(frame.getOrigin() + half, half.abs());
}

} // namespace vek
