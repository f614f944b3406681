/*
 * Keeps a single number, read from an attribute, until `createSensor` makes a sensor from it.
 */
#pragma once

#include "sensor/vek_sensortagreader.h"

namespace vek {

/// Reads "linesensor": "length".
class VEK_API LineSensorTagReader : public SensorTagReader {
    VEK_TAG_READER(LineSensorTagReader, SensorTagReader)

public:
    void onAttribute(const String& name, float value) override;

private:
    Sensor* createSensor(const Frame& frame) const override;

    // Still 0 if no attribute sets it.
    float m_length = 0;
};

} // namespace vek
