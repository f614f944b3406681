#pragma once

#include "vek_api.h"

#include <cstdint>

namespace vek {

class EventHandler;

/// Stands in for an address wherever a file or a debugger has only 32 bits for it.
///
/// Null is 0. Any other address gets its id when it is first asked for and keeps it for the life of the
/// process, and no two addresses share one. The table lives on the system heap, costs nothing until it is
/// used, and still works while static objects are being destroyed.
class VEK_API ObjectId {
public:
    ObjectId() = delete;

    static std::uint32_t of(const void* address);

    /// The address that was given `id`, or null. Nothing is known about what lives there now, so compare the
    /// result with objects at hand rather than casting it.
    static const void* find(std::uint32_t id);

    /// Like `of`, and makes the handler known to `findHandler`.
    static std::uint32_t ofHandler(EventHandler* handler);

    /// The handler that `ofHandler` gave `id` to; null for every other number, ids of other objects included.
    static EventHandler* findHandler(std::uint32_t id);
};

} // namespace vek
