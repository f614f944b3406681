#pragma once

#include "vek_entityevent.h"

namespace vek {

/// An entity fell asleep.
class VEK_API EntityDeactivatedEvent : public EntityEvent {
    VEK_ITEM(EntityDeactivatedEvent, Event, 1019)

public:
    explicit EntityDeactivatedEvent(Entity* source = nullptr) : EntityEvent(source) {}

    /// This event's record is empty.
    void serialize(SerializeOutputAdapter*) override {}
    void serialize(SerializeInputAdapter*) override {}
};

} // namespace vek
