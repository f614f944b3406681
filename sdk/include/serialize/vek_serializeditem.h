#pragma once

#include "vek_memorymanager.h"
#include "vek_string.h"

namespace vek {

class Item;

/// What an adapter knows of one item that it writes or reads.
struct VEK_API SerializedItem {
    VEK_ALLOCATED(SerializedItem)

public:
    String name;
    unsigned classID = 0;
    /// Names the item among the files written by one process.
    unsigned identifier = 0;
    /// Null until the item exists in this process.
    Item* item = nullptr;
};

} // namespace vek
