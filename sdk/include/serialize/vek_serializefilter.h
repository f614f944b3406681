#pragma once

#include "vek_memorymanager.h"

namespace vek {

class Item;

/// Decides which items an output adapter writes. References to the others read back as null.
class VEK_API SerializeFilter {
    VEK_ALLOCATED(SerializeFilter)

public:
    virtual ~SerializeFilter();

    /// By default, everything but null and modules.
    virtual bool serializeItem(const Item* item);
};

} // namespace vek
