/*
 * Keeps the radius from the tag's attribute until the base class, which holds the frame, calls for
 * the sensor.
 */
#pragma once

#include "sensor/vek_sensortagreader.h"

namespace vek {

/// Reads "spheresensor": "radius".
class VEK_API SphereSensorTagReader : public SensorTagReader {
    VEK_TAG_READER(SphereSensorTagReader, SensorTagReader)

public:
    void onAttribute(const String& name, float value) override;

private:
    Sensor* createSensor(const Frame& frame) const override;

    float m_radius = 0;
};

} // namespace vek
