/*
 * Turns sensor tags into sensors. While a tag is parsed, callbacks gather its frame child and one
 * dimension of the shape; the end of the tag combines them. The base reader keeps that sequence,
 * and each derived reader supplies its own attribute and the createSensor that the base calls.
 */
#include "sensor/vek_boxsensortagreader.h"
#include "sensor/vek_linesensortagreader.h"
#include "sensor/vek_sensortagreader.h"
#include "sensor/vek_spheresensortagreader.h"

#include "reader/vek_frametagreader.h"
#include "sensor/vek_boxsensor.h"
#include "sensor/vek_linesensor.h"
#include "sensor/vek_spheresensor.h"

namespace vek {

// Each frame child overwrites m_frame, so the last one counts.
void SensorTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child))
        m_frame = frame->getFrame();
    ItemTagReader::onChildEnd(name, child);
}

void SensorTagReader::onEnd() {
    // The sensor is built only now, when children and attributes have been seen. m_frame is local
    // to the output frame and is converted before createSensor gets it.
    insertItem(createSensor(getOutputFrame().transformToParent(m_frame)));
    ItemTagReader::onEnd();
}

void BoxSensorTagReader::onAttribute(const String& name, int count, const float* values) {
    // A corner with any other number of values is ignored, and m_corner keeps what it had.
    if (name == "corner" && count == 3)
        readTuple(name, count, values, m_corner);
}

Sensor* BoxSensorTagReader::createSensor(const Frame& frame) const {
    return VEK_NEW BoxSensor(m_corner, frame);
}

void LineSensorTagReader::onAttribute(const String& name, float value) {
    if (name == "length")
        readNumber(name, value, m_length);
}

Sensor* LineSensorTagReader::createSensor(const Frame& frame) const {
    return VEK_NEW LineSensor(m_length, frame);
}

void SphereSensorTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readNumber(name, value, m_radius);
}

Sensor* SphereSensorTagReader::createSensor(const Frame& frame) const {
    return VEK_NEW SphereSensor(m_radius, frame);
}

} // namespace vek
