#pragma once

#include "sensor/vek_sensor.h"

namespace vek {

/// A ball around the origin of its frame. Merely touching it is no overlap.
class VEK_API SphereSensor : public Sensor {
    VEK_ITEM(SphereSensor, Sensor, 9001)

public:
    explicit SphereSensor(float radius, const Frame& frame = Frame());

    void setRadius(float radius);
    float getRadius() const { return m_radius; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// Without an element, which a snapshot supplies.
    SphereSensor();

private:
    void announce() const;

    float m_radius = 0;
};

} // namespace vek
