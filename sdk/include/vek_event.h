#pragma once

#include "vek_item.h"

namespace vek {

/// A notification for an `EventHandler`, which tells its kind with `itemCast`.
class VEK_API Event : public Item {
    VEK_ITEM(Event, Item, 1015)
};

} // namespace vek
