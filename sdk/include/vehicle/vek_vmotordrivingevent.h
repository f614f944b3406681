#pragma once

#include "vek_event.h"

namespace vek {

class VMotor;

/// Reports that a motor has begun to drive its load. It arrives when the step ends, unless the
/// motor has left its vehicle, or the vehicle its engine, by then.
class VEK_API VMotorDrivingEvent : public Event {
    VEK_ITEM(VMotorDrivingEvent, Event, 5009)

public:
    explicit VMotorDrivingEvent(VMotor* source = nullptr) : m_source(source) {}

    VMotor* getSource() const { return m_source; }

private:
    VMotor* m_source;
};

} // namespace vek
