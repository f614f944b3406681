/*
 * Saves items to binary snapshots in memory, loads them back, and puts damaged copies through the
 * same load to look for leaks and outsized allocations. The `save` and `load` templates set up the
 * stream and the adapter, and their callers supply the one call that writes or reads. The damage
 * to records rests on the layout that `findRecordSizes` assumes, so a change of format must be
 * followed there.
 */
#include "support/snapshots.h"

#include "serialize/vek_binaryserializeinputadapter.h"
#include "serialize/vek_binaryserializeoutputadapter.h"
#include "support/counting_allocator.h"
#include "vek_defaultproximitydetector.h"
#include "vek_engine.h"

#include <gtest/gtest.h>

namespace vek::test {
namespace {

constexpr const char* savedName = "saved item";

template <typename Write>
Bytes save(HandlerMode mode, Write write) {
    BytesOutputStream stream;
    BinarySerializeOutputAdapter out(&stream, nullptr);
    out.setEventHandlerMode(mode);
    write(out);
    // The bytes are taken after `close`, so that whatever the adapter writes on closing is part of
    // the snapshot.
    out.close();
    return stream.bytes;
}

template <typename Read>
auto load(const Bytes& snapshot, Engine& engine, HandlerMode mode, Read read) {
    BytesInputStream stream(snapshot);
    BinarySerializeInputAdapter in(&stream, nullptr);
    in.setEngine(&engine);
    in.setEventHandlerMode(mode);
    return read(in);
}

/// Where the table of contents gives the size of each record.
std::vector<std::size_t> findRecordSizes(const Bytes& snapshot) {
    std::vector<std::size_t> positions;
    // The word at byte 10 points to the table, which starts with its number of entries. An entry
    // has a word, the length of its name, the name and one more byte unless it is empty, and then
    // the size. For an entry at 100 with a name of 10 characters, the size is at 100 + 8 + 11 =
    // 119 and the next entry at 131.
    const std::size_t toc = wordAt(snapshot, firstRecordPosition - 4);
    for (std::size_t entry = toc + 4; positions.size() < wordAt(snapshot, toc);
         entry = positions.back() + 12) {
        const std::uint32_t nameLength = wordAt(snapshot, entry + 4);
        positions.push_back(entry + 8 + (nameLength > 0 ? nameLength + 1 : 0));
    }
    return positions;
}

} // namespace

Bytes saveItem(Item* item, HandlerMode mode) {
    return save(mode, [&](SerializeOutputAdapter& out) { out.writeItem(item, true, savedName); });
}

Bytes saveAll(const ItemContainer& container, HandlerMode mode) {
    return save(mode, [&](SerializeOutputAdapter& out) { out.writeAllItems(&container, true); });
}

Item* loadItem(const Bytes& snapshot, Engine& engine, HandlerMode mode) {
    return load(snapshot, engine, mode,
                [&](SerializeInputAdapter& in) { return in.readItem(savedName, &engine); });
}

void loadAll(const Bytes& snapshot, Engine& engine, HandlerMode mode) {
    load(snapshot, engine, mode, [&](SerializeInputAdapter& in) { in.readAllItems(&engine); });
}

void forEachDamagedCopy(const Bytes& snapshot, const std::function<void(const Bytes&)>& visit) {
    for (auto end = snapshot.begin(); end != snapshot.end(); ++end) {
        SCOPED_TRACE(testing::Message() << "cut off at " << end - snapshot.begin());
        visit(Bytes(snapshot.begin(), end));
    }
    for (const std::size_t position : findRecordSizes(snapshot))
        for (std::uint32_t size = 0; size < wordAt(snapshot, position); ++size) {
            SCOPED_TRACE(testing::Message() << "the record size at " << position << " lowered to " << size);
            Bytes copy = snapshot;
            std::copy_n(bigEndian(size).data(), 4, &copy[position]);
            visit(copy);
        }
    for (std::size_t position = 0; position < snapshot.size(); ++position)
        for (const int flipped : {0x01, 0x02, 0x40, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "byte " << position << " flipped by " << flipped);
            Bytes copy = snapshot;
            copy[position] = static_cast<std::uint8_t>(copy[position] ^ flipped);
            visit(copy);
        }
}

void expectSurvivesDamage(const Bytes& snapshot, const std::function<void(Engine&)>& insertModules,
                          const std::function<void(Engine&)>& exercise) {
    // For a snapshot of 1000 bytes this is 1048576 + 64000 = 1112576 bytes. A load that reserves
    // room for a huge damaged count goes beyond it.
    const std::size_t largestSoundRequest = (1 << 20) + 64 * snapshot.size();
    CountingAllocator& allocator = testAllocator();
    forEachDamagedCopy(snapshot, [&](const Bytes& damaged) {
        // Both counts follow a flush, and the inner block ends the engine's life before the
        // second, so that the engine's own blocks do not pass for a leak.
        MemoryManager::flush();
        const std::ptrdiff_t blocksBefore = allocator.liveBlocks;
        {
            Engine engine(VEK_NEW DefaultProximityDetector());
            insertModules(engine);
            // Reset after the modules are in, so that their requests are not held against the
            // load.
            allocator.largestRequest = 0;
            loadAll(damaged, engine);
            EXPECT_LE(allocator.largestRequest, largestSoundRequest);
            if (exercise)
                exercise(engine);
            engine.destroyAll();
        }
        MemoryManager::flush();
        EXPECT_EQ(allocator.liveBlocks, blocksBefore) << "The load leaked library memory.";
    });
}

} // namespace vek::test
