#pragma once

#include "vek_event.h"

namespace vek {

class VMotor;

/// Reports that a motor's load has begun to drive it. It is queued, and so arrives when the step ends.
class VEK_API VMotorDrivenEvent : public Event {
    VEK_ITEM(VMotorDrivenEvent, Event, 5010)

public:
    explicit VMotorDrivenEvent(VMotor* source = nullptr) : m_source(source) {}

    VMotor* getSource() const { return m_source; }

private:
    VMotor* m_source;
};

} // namespace vek
