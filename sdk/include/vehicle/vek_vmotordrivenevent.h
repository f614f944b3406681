#pragma once

#include "vek_event.h"

namespace vek {

class VMotor;

/// Reports that a motor's load has begun to drive it. It arrives when the step ends, unless the
/// motor has left its vehicle, or the vehicle its engine, by then.
class VEK_API VMotorDrivenEvent : public Event {
    VEK_ITEM(VMotorDrivenEvent, Event, 5010)

public:
    explicit VMotorDrivenEvent(VMotor* source = nullptr) : m_source(source) {}

    VMotor* getSource() const { return m_source; }

private:
    VMotor* m_source;
};

} // namespace vek
