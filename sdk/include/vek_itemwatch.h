#pragma once

#include "vek_api.h"

namespace vek {

class Item;

/// Tells code that calls a handler or a hook whether an item survived the call:
///
///     const ItemWatch watch(body);
///     handler->handleEvent(&event);
///     if (watch.isGone())
///         return;
///
/// The answer is about the item, not its address, which may since have gone to another. Watches live on the
/// stack and nowhere else.
class VEK_API ItemWatch {
public:
    explicit ItemWatch(const Item* item);
    ItemWatch(const ItemWatch&) = delete;
    ItemWatch& operator=(const ItemWatch&) = delete;
    ~ItemWatch();

    /// Whether the item has been deleted or has left its engine, even if it is back by now. An element leaves
    /// with its owner, and a volatile interaction when it is destroyed.
    bool isGone() const { return m_gone; }
    bool wasDeleted() const { return m_deleted; }

private:
    friend class Engine;
    friend class Item;

    static void reportGone(const Item* item, bool deleted);

    static ItemWatch* s_innermost;

    const Item* m_item;
    ItemWatch* m_outer;
    bool m_gone = false;
    bool m_deleted = false;
};

} // namespace vek
