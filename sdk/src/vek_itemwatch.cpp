/*
 * Links the live watches from the innermost outwards, so that reportGone can mark those on an
 * item; they must end in reverse order of construction.
 */
#include "vek_itemwatch.h"

#include <utility>

namespace vek {

ItemWatch* ItemWatch::s_innermost = nullptr;

ItemWatch::ItemWatch(const Item* item) : m_item(item), m_outer(std::exchange(s_innermost, this)) {}

ItemWatch::~ItemWatch() {
    s_innermost = m_outer;
}

void ItemWatch::reportGone(const Item* item, bool deleted) {
    for (ItemWatch* watch = s_innermost; watch; watch = watch->m_outer) {
        if (watch->m_item == item) {
            watch->m_gone = true;
            // Once set, stays set whatever later reports say.
            watch->m_deleted |= deleted;
        }
    }
}

} // namespace vek
