/*
 * Gives the shared interaction event a class id of its own.
 */
#pragma once

#include "vek_interactionevent.h"

namespace vek {

/// A volatile interaction ended.
class VEK_API InteractionDestroyedEvent : public InteractionEvent {
    VEK_ITEM(InteractionDestroyedEvent, Event, 1023)

public:
    // The null default lets `newInstance` construct one without a source.
    explicit InteractionDestroyedEvent(Interaction* source = nullptr) : InteractionEvent(source) {}
};

} // namespace vek
