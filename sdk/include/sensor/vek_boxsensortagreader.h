/*
 * Keeps the corner from the attributes until `createSensor` makes a sensor in the given frame, so
 * attributes must be read first.
 */
#pragma once

#include "sensor/vek_sensortagreader.h"

namespace vek {

/// Reads "boxsensor": "corner".
class VEK_API BoxSensorTagReader : public SensorTagReader {
    VEK_TAG_READER(BoxSensorTagReader, SensorTagReader)

public:
    void onAttribute(const String& name, int count, const float* values) override;

private:
    Sensor* createSensor(const Frame& frame) const override;

    Point m_corner;
};

} // namespace vek
