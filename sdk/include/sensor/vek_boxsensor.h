#pragma once

#include "sensor/vek_sensor.h"

namespace vek {

/// A box around the origin of its frame. Its corner is its half extents.
class VEK_API BoxSensor : public Sensor {
    VEK_ITEM(BoxSensor, Sensor, 9005)

public:
    explicit BoxSensor(const Point& corner, const Frame& frame = Frame());

    void setCorner(const Point& corner);
    const Point& getCorner() const { return m_corner; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// Without an element, which a snapshot supplies.
    BoxSensor();

private:
    void announce() const;

    Point m_corner;
};

} // namespace vek
