#pragma once

#include "vek_event.h"

namespace vek {

class VWheel;

/// Reports that a wheel has landed, has left the ground, or has rolled onto another element. It arrives
/// when the step ends, unless the wheel has left its vehicle, or the vehicle its engine, by then.
class VEK_API VWheelGroundContactEvent : public Event {
    VEK_ITEM(VWheelGroundContactEvent, Event, 5008)

public:
    explicit VWheelGroundContactEvent(VWheel* source = nullptr) : m_source(source) {}

    VWheel* getSource() const { return m_source; }

private:
    VWheel* m_source;
};

} // namespace vek
