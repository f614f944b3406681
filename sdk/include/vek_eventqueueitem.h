#pragma once

#include "vek_memorymanager.h"

namespace vek {

class Event;
class EventHandler;

/// An event that waits for the end of the step, and who is to receive it.
class VEK_API EventQueueItem {
    VEK_ALLOCATED(EventQueueItem)

public:
    EventQueueItem() = default;
    EventQueueItem(EventHandler* handler, Event* event) : m_handler(handler), m_event(event) {}

    EventHandler* getHandler() const { return m_handler; }
    Event* getEvent() const { return m_event; }

private:
    EventHandler* m_handler = nullptr;
    Event* m_event = nullptr;
};

} // namespace vek
