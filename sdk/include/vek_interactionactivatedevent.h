#pragma once

#include "vek_interactionevent.h"

namespace vek {

/// An interaction gained an active entity, or began with one.
class VEK_API InteractionActivatedEvent : public InteractionEvent {
    VEK_ITEM(InteractionActivatedEvent, Event, 1020)

public:
    explicit InteractionActivatedEvent(Interaction* source = nullptr) : InteractionEvent(source) {}

    /// This event's record is empty.
    void serialize(SerializeOutputAdapter*) override {}
    void serialize(SerializeInputAdapter*) override {}
};

} // namespace vek
