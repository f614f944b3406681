#pragma once

#include "sensor/vek_sensorevent.h"

namespace vek {

/// An element has begun to overlap a sensor.
class VEK_API SensorEnterEvent : public SensorEvent {
    VEK_ITEM(SensorEnterEvent, Event, 9019)

public:
    using SensorEvent::SensorEvent;

protected:
    SensorEnterEvent() = default;
};

} // namespace vek
