#pragma once

#include "vek_interactionevent.h"

namespace vek {

/// An interaction lost its last active entity, or ended while it had one.
class VEK_API InteractionDeactivatedEvent : public InteractionEvent {
    VEK_ITEM(InteractionDeactivatedEvent, Event, 1021)

public:
    explicit InteractionDeactivatedEvent(Interaction* source = nullptr) : InteractionEvent(source) {}

    /// This event's record is empty.
    void serialize(SerializeOutputAdapter*) override {}
    void serialize(SerializeInputAdapter*) override {}
};

} // namespace vek
