#pragma once

#include "vek_interactionevent.h"

namespace vek {

/// Two elements were given a volatile interaction.
class VEK_API InteractionCreatedEvent : public InteractionEvent {
    VEK_ITEM(InteractionCreatedEvent, Event, 1022)

public:
    explicit InteractionCreatedEvent(Interaction* source = nullptr) : InteractionEvent(source) {}
};

} // namespace vek
