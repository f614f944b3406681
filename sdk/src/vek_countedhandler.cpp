#include "vek_countedhandler.h"

#include <atomic>

namespace vek {
namespace {

std::atomic<long> heldHandlers[2];

} // namespace

void countHandlers(CountedHandlerKind kind, int change) {
    heldHandlers[static_cast<int>(kind)].fetch_add(change, std::memory_order_relaxed);
}

bool isAnyHandlerHeld(CountedHandlerKind kind) {
    return heldHandlers[static_cast<int>(kind)].load(std::memory_order_relaxed) != 0;
}

} // namespace vek
