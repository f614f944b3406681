#pragma once

#include "serialize/vek_serializeadapter.h"
#include "support/bytes.h"
#include "vek_item.h"

#include <functional>

namespace vek {
class Engine;
class ItemContainer;
} // namespace vek

namespace vek::test {

using HandlerMode = SerializeAdapter::EventHandlerMode;

/// A snapshot of the item and all that it refers to. Its record comes first, from byte `firstRecordPosition`.
Bytes saveItem(Item* item, HandlerMode mode = HandlerMode::Discard);
Bytes saveAll(const ItemContainer& container, HandlerMode mode = HandlerMode::Discard);

constexpr std::size_t firstRecordPosition = 14;

inline std::uint32_t wordAt(const Bytes& bytes, std::size_t position) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        word = word << 8 | bytes.at(position + i);
    return word;
}

/// Reads the item that `saveItem` saved, and all that it refers to, into an engine that has the modules of
/// their classes. It needs no `SerializeModule`.
Item* loadItem(const Bytes& snapshot, Engine& engine, HandlerMode mode = HandlerMode::Discard);
void loadAll(const Bytes& snapshot, Engine& engine, HandlerMode mode = HandlerMode::Discard);

/// A copy of the item in `engine`, made through a snapshot.
template <typename T>
T* roundTrip(T* item, Engine& engine, HandlerMode mode = HandlerMode::Discard) {
    return itemCast<T>(loadItem(saveItem(item, mode), engine, mode));
}

/// Visits the snapshot cut off at every length, with every record cut off at every length, and with every
/// byte altered in several ways. That makes about six visits for each byte, so keep the snapshot small.
void forEachDamagedCopy(const Bytes& snapshot, const std::function<void(const Bytes&)>& visit);

/// Loads every damaged copy into a new engine that `insertModules` has prepared, lets `exercise` use it, and
/// destroys it. Fails the test on a leak or an outsized allocation; the sanitizers see to the rest.
void expectSurvivesDamage(const Bytes& snapshot, const std::function<void(Engine&)>& insertModules,
                          const std::function<void(Engine&)>& exercise = {});

} // namespace vek::test
