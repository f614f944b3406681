#pragma once

#include "vek_event.h"

namespace vek {

class RBJoint;

/// Tells a joint's handler that it has broken. The handler may remove and delete the joint.
class VEK_API RBBrokenJointEvent : public Event {
    VEK_ITEM(RBBrokenJointEvent, Event, 2016)

public:
    RBBrokenJointEvent() = default;
    explicit RBBrokenJointEvent(RBJoint* source) : m_source(source) {}

    RBJoint* getSource() const { return m_source; }

private:
    RBJoint* m_source = nullptr;
};

} // namespace vek
