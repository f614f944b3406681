#pragma once

#include "vek_event.h"

namespace vek {

class VMotor;

/// Reports that a motor has begun to drive its load. It is queued, and so arrives when the step ends.
class VEK_API VMotorDrivingEvent : public Event {
    VEK_ITEM(VMotorDrivingEvent, Event, 5009)

public:
    explicit VMotorDrivingEvent(VMotor* source = nullptr) : m_source(source) {}

    VMotor* getSource() const { return m_source; }

private:
    VMotor* m_source;
};

} // namespace vek
