#include "vek_objectid.h"

#include <unordered_map>

namespace vek {
namespace {

struct Tables {
    std::unordered_map<const void*, std::uint32_t> ids;
    std::unordered_map<std::uint32_t, const void*> addresses;
    std::unordered_map<std::uint32_t, EventHandler*> handlers;
};

// Never destroyed: static items sign off from the debugger in their destructors.
Tables& tables() {
    static Tables* const instance = new Tables;
    return *instance;
}

template <typename Address>
Address lookUp(const std::unordered_map<std::uint32_t, Address>& table, std::uint32_t id) {
    const auto found = table.find(id);
    return found == table.end() ? nullptr : found->second;
}

// Ids start from the address's low bits, not from a counter: snapshots that are read together are matched by
// identifier, and counters would make those of separate runs collide every time.
std::uint32_t claimId(const void* address) {
    constexpr std::uint32_t probeStride = 0x9E3779B1; // Odd, so the probe visits every id.
    auto id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    while (id == 0 || !tables().addresses.try_emplace(id, address).second)
        id += probeStride;
    return id;
}

} // namespace

std::uint32_t ObjectId::of(const void* address) {
    if (!address)
        return 0;
    std::uint32_t& id = tables().ids[address];
    if (id == 0)
        id = claimId(address);
    return id;
}

const void* ObjectId::find(std::uint32_t id) {
    return lookUp(tables().addresses, id);
}

std::uint32_t ObjectId::ofHandler(EventHandler* handler) {
    const std::uint32_t id = of(handler);
    if (handler)
        tables().handlers[id] = handler;
    return id;
}

EventHandler* ObjectId::findHandler(std::uint32_t id) {
    return lookUp(tables().handlers, id);
}

} // namespace vek
