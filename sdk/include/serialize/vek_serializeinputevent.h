#pragma once

#include "vek_event.h"

namespace vek {

class ItemContainer;
class SerializeInputAdapter;

/// Announces an item that has been read from a snapshot, just before it enters the target container.
class VEK_API SerializeInputEvent : public Event {
    VEK_ITEM(SerializeInputEvent, Event, 10002)

public:
    void initialize(Item* item, SerializeInputAdapter* adapter, ItemContainer* container, Item* referencer) {
        m_createdItem = item;
        m_readingAdapter = adapter;
        m_targetContainer = container;
        m_referencer = referencer;
    }

    Item* getCreatedItem() const { return m_createdItem; }
    SerializeInputAdapter* getReadingAdapter() const { return m_readingAdapter; }
    /// Null when the item is read into no container.
    ItemContainer* getTargetContainer() const { return m_targetContainer; }
    /// The library's adapters leave this null.
    Item* getReferencer() const { return m_referencer; }

private:
    Item* m_createdItem = nullptr;
    SerializeInputAdapter* m_readingAdapter = nullptr;
    ItemContainer* m_targetContainer = nullptr;
    Item* m_referencer = nullptr;
};

} // namespace vek
