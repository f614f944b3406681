#pragma once

#include "vek_event.h"
#include "vek_string.h"

namespace vek {

/// Hands the host the text that a scene file or a snapshot holds for an item. It is delivered at once.
class VEK_API UserDataEvent : public Event {
    VEK_ITEM(UserDataEvent, Event, 6001)

public:
    UserDataEvent() = default;

    /// `text` must outlive the event.
    UserDataEvent(Item* item, const String& text) : m_item(item), m_text(text.getArray()) {}

    /// Null when the element made no item.
    Item* getItem() const { return m_item; }

    /// Valid only while the handler runs.
    const char* getUserData() const { return m_text; }

private:
    Item* m_item = nullptr;
    const char* m_text = "";
};

} // namespace vek
