#pragma once

#include "vek_entityevent.h"

namespace vek {

/// An entity woke, or was inserted active.
class VEK_API EntityActivatedEvent : public EntityEvent {
    VEK_ITEM(EntityActivatedEvent, Event, 1018)

public:
    explicit EntityActivatedEvent(Entity* source = nullptr) : EntityEvent(source) {}
};

} // namespace vek
