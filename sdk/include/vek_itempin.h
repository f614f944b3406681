#pragma once

#include "vek_api.h"

namespace vek {

class Item;

/// Keeps an item in its engine for a scope: `Engine::remove` and `destroy` return false for it.
///
/// An item pins itself while it inserts or removes parts of its own. That runs hooks, and one that deleted
/// the item would take along the very part that the engine is working on. Pins live on the stack and nowhere
/// else.
class VEK_API ItemPin {
public:
    /// Null pins nothing.
    explicit ItemPin(const Item* item);
    ItemPin(const ItemPin&) = delete;
    ItemPin& operator=(const ItemPin&) = delete;
    ~ItemPin();

    static bool isPinned(const Item* item);

private:
    static ItemPin* s_innermost;

    const Item* m_item;
    ItemPin* m_outer;
};

} // namespace vek
