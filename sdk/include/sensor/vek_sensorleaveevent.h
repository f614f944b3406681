#pragma once

#include "sensor/vek_sensorevent.h"

namespace vek {

/// An element has ceased to overlap a sensor, or one of the two is leaving the engine.
class VEK_API SensorLeaveEvent : public SensorEvent {
    VEK_ITEM(SensorLeaveEvent, Event, 9020)

public:
    using SensorEvent::SensorEvent;

protected:
    SensorLeaveEvent() = default;
};

} // namespace vek
