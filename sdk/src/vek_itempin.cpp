/*
 * Links the live pins from the innermost outwards for isPinned to search, so pins must be
 * destroyed in reverse order of construction.
 */
#include "vek_itempin.h"

#include <utility>

namespace vek {

ItemPin* ItemPin::s_innermost = nullptr;

ItemPin::ItemPin(const Item* item) : m_item(item), m_outer(std::exchange(s_innermost, this)) {}

ItemPin::~ItemPin() {
    s_innermost = m_outer;
}

bool ItemPin::isPinned(const Item* item) {
    for (const ItemPin* pin = s_innermost; pin; pin = pin->m_outer)
        if (pin->m_item == item)
            return true;
    return false;
}

} // namespace vek
