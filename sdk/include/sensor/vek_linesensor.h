#pragma once

#include "sensor/vek_sensor.h"

namespace vek {

/// A segment from the origin of its frame along the x axis. It overlaps the shapes whose surfaces it crosses,
/// and so not one that it lies wholly inside.
class VEK_API LineSensor : public Sensor {
    VEK_ITEM(LineSensor, Sensor, 9003)

public:
    explicit LineSensor(float length, const Frame& frame = Frame());

    void setLength(float length);
    float getLength() const { return m_length; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// Without an element, which a snapshot supplies.
    LineSensor();

private:
    void announce() const;

    float m_length = 0;
};

} // namespace vek
