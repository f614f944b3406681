#pragma once

#include "vek_string.h"

namespace vek {

class Item;
class SerializeInputAdapter;

/// A reference that has been read from a record but not yet followed; see
/// `SerializeInputAdapter::readStoredReference`.
struct StoredReference {
    const SerializeInputAdapter* reader = nullptr;
    unsigned identifier = 0;
    String name;
    /// The item, when the reader followed the reference at once.
    Item* item = nullptr;
};

} // namespace vek
