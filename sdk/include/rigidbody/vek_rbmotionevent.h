#pragma once

#include "vek_event.h"

namespace vek {

class RigidBody;

/// Reports that a dynamic body was awake in a step. It is queued, and so arrives when the step ends, unless
/// its body has left the engine by then.
class VEK_API RBMotionEvent : public Event {
    VEK_ITEM(RBMotionEvent, Event, 2020)

public:
    explicit RBMotionEvent(RigidBody* source = nullptr) : m_source(source) {}

    RigidBody* getSource() const { return m_source; }

    void serialize(SerializeOutputAdapter*) override {}
    void serialize(SerializeInputAdapter*) override {}

private:
    RigidBody* m_source;
};

} // namespace vek
