/*
 * Pins down the binary snapshot format byte by byte, and how its reader behaves on short, false or
 * damaged input. The encode helper yields the bytes of single values without the file header, and
 * Decoder puts a header and table back in front of such bytes to read them again. A read that
 * fails marks the adapter as failed, and later reads give zero, so tests check both the value and
 * hasFailed(). The SnapshotFile tests cover whole files, where the header points to a table and
 * the table to the records.
 */
#include "serialize/vek_binaryserializeinputadapter.h"
#include "serialize/vek_binaryserializeoutputadapter.h"
#include "serialize/vek_cloneoutputadapter.h"
#include "support/counting_allocator.h"
#include "support/snapshots.h"
#include "vek_engine.h"
#include "vek_eventhandler.h"
#include "vek_frame.h"
#include "vek_interactionblock.h"
#include "vek_obb.h"
#include "vek_objectid.h"
#include "vek_plane.h"

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// The header takes 4 + 2 + 4 + 4 = 14 bytes. Its last word, 0000000E, is the table's position,
// right behind the header, and the table holds only a count of 0.
const Bytes emptySnapshot = hex("07EA0420 1503 00000000 0000000E 00000000");

/// The bytes that `write` produces in a file.
template <typename Write>
Bytes encode(Write write) {
    BytesOutputStream stream;
    BinarySerializeOutputAdapter out(&stream, nullptr);
    write(out);
    // Dropping the header lets the tests spell out just the bytes of the values they wrote.
    return {stream.bytes.begin() + firstRecordPosition, stream.bytes.end()};
}

/// An adapter that stands before `values`, which follow an empty snapshot.
struct Decoder {
    explicit Decoder(const Bytes& values, const Bytes& start = emptySnapshot) : stream(start + values) {}

    // This must stay declared before the adapter, which is given its address and is initialized
    // after it.
    BytesInputStream stream;
    BinarySerializeInputAdapter in{&stream, nullptr};
};

TEST(Encoding, ScalarsAndStringsAreBigEndian) {
    const Bytes bytes = encode([](SerializeOutputAdapter& out) {
        out.writeBool(true);
        out.writeInt8(-2);
        out.writeInt16(-3);
        out.writeUInt32(0x01020304);
        out.writeReal(1.0f);
        out.writeString("");
        out.writeString("a");
    });
    // A string's length excludes the terminator that follows the text: "a" is 00000001, then 61
    // and 00.
    EXPECT_EQ(bytes, hex("01 FE FFFD 01020304 3F800000 00000000 00000001 6100"));

    Decoder decoder(bytes);
    EXPECT_TRUE(decoder.in.readBool());
    EXPECT_EQ(decoder.in.readInt8(), -2);
    EXPECT_EQ(decoder.in.readInt16(), -3);
    EXPECT_EQ(decoder.in.readUInt32(), 0x01020304u);
    EXPECT_EQ(decoder.in.readReal(), 1.0f);
    EXPECT_TRUE(decoder.in.readString() == "");
    EXPECT_TRUE(decoder.in.readString() == "a");
    EXPECT_FALSE(decoder.in.hasFailed());
}

TEST(Encoding, CompoundValuesKeepTheirOrder) {
    const Matrix base(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Bytes matrix = realBytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Frame frame(base, Point(10, 11, 12));
    const Bytes bytes = encode([&](SerializeOutputAdapter& out) {
        out.writeFrame(frame);
        out.writeOBB(OBB(base, Point(10, 11, 12), Vector(13, 14, 15)));
        out.writePlane(Plane(0, 1, 0, 5));
    });
    // The written order differs from the constructors: a frame puts its origin before its matrix,
    // and a box puts its extent before its origin.
    EXPECT_EQ(bytes,
              realBytes({10, 11, 12}) + matrix + matrix + realBytes({13, 14, 15, 10, 11, 12, 0, 1, 0, 5}));

    // The added plane has a normal of length 2. Normalizing it would turn its 6 into 3.
    Decoder decoder(bytes + realBytes({0, 0, 2, 6}));
    EXPECT_TRUE(decoder.in.readFrame() == frame);
    const OBB box = decoder.in.readOBB();
    EXPECT_TRUE(box.getBase() == base && box.getOrigin() == Point(10, 11, 12));
    EXPECT_TRUE(box.getExtent() == Vector(13, 14, 15));
    EXPECT_TRUE(decoder.in.readPlane() == Plane(0, 1, 0, 5));
    EXPECT_EQ(decoder.in.readPlane().getD(), 6.0f) << "Planes are not normalized again.";
}

TEST(Encoding, RealsFollowTheAdapterAndTheFileFlags) {
    BytesOutputStream stream;
    CloneOutputAdapter quick(&stream);
    quick.writeReal(1.0f);
    quick.writeUInt16(1);
    // The clone adapter writes reals in the machine's own byte order, but integers stay
    // big-endian, and no header comes first.
    EXPECT_EQ(stream.bytes,
              hex(std::endian::native == std::endian::little ? "0000803F 0001" : "3F800000 0001"));

    // The 1 in the header's third field makes each real eight bytes wide. Reading the 07
    // afterwards proves that exactly eight were consumed.
    Decoder doubles(hex("3FF8000000000000 07"), hex("07EA0420 1503 00000001 0000000E 00000000"));
    EXPECT_EQ(doubles.in.readReal(), 1.5f);
    EXPECT_EQ(doubles.in.readUInt8(), 7);
}

TEST(Encoding, StringsGrowOnlyAsTheirBytesArrive) {
    for (const std::size_t length : {127, 128, 1000}) {
        const std::string text(length, 'x');
        Decoder decoder(encode([&](SerializeOutputAdapter& out) { out.writeString(text.c_str()); }));
        EXPECT_EQ(decoder.in.readString().getArray(), text);
    }
    // The byte in the terminator's place is 63, not 0, and the string still ends after two
    // characters.
    EXPECT_TRUE(Decoder(hex("00000002 616263")).in.readString() == "ab");

    // With 301 claimed the text is complete but its terminator is missing, which counts as a
    // failure. For 0xFFFFFFFF, length plus terminator would wrap to 0 in 32 bits.
    for (const std::uint32_t claimed : {301u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Decoder decoder(bigEndian(claimed) + Bytes(301, 'x'));
        EXPECT_TRUE(decoder.in.readString().isEmpty());
        EXPECT_TRUE(decoder.in.hasFailed());
    }
    // Memory must never be requested on the strength of a claimed length alone.
    EXPECT_LT(testAllocator().largestRequest, 10000u);
}

TEST(Encoding, EverythingIsZeroAfterAFailure) {
    // Three bytes cannot fill a 32-bit value, and the result is 0, not the part that was there.
    Decoder tooShort(hex("FFFFFF"));
    EXPECT_EQ(tooShort.in.readUInt32(), 0u);
    EXPECT_TRUE(tooShort.in.hasFailed());

    // All four bytes are present here, but the failed expectation alone makes the read return 0.
    Decoder rejected(hex("FFFFFFFF"));
    EXPECT_FALSE(rejected.in.expect(false));
    EXPECT_EQ(rejected.in.readUInt32(), 0u);
}

TEST(Encoding, HandlerWordsResolveOnlyToWrittenHandlers) {
    static struct : EventHandler {
        void handleEvent(Event*) override {}
    } handler;
    static const int otherObject = 0;

    // Four words of 4 bytes result, whatever the pointer size. The second is 0, because a plain
    // writeEventHandler keeps nothing until the mode is set to Keep.
    const Bytes words = encode([&](SerializeOutputAdapter& out) {
        out.writeEventHandlerInEveryMode(&handler);
        out.writeEventHandler(&handler);
        out.writeAddress(&otherObject);
        out.setEventHandlerMode(HandlerMode::Keep);
        out.writeEventHandler(&handler);
    });
    ASSERT_EQ(words.size(), 16u);

    Decoder keeping(words + words);
    keeping.in.setEventHandlerMode(HandlerMode::Keep);
    EXPECT_EQ(keeping.in.readEventHandler(), &handler);
    EXPECT_EQ(keeping.in.readUInt32(), 0u);
    // This word came from writeAddress, so it does not resolve to a handler even in Keep mode.
    EXPECT_EQ(keeping.in.readEventHandler(), nullptr);
    EXPECT_EQ(keeping.in.readEventHandler(), &handler);

    // Without Keep the reader still consumes each word but yields null, and that is not a failure.
    Decoder discarding(words);
    EXPECT_EQ(discarding.in.readEventHandler(), nullptr);
    EXPECT_EQ(discarding.in.readUInt32(), 0u);
    EXPECT_EQ(discarding.in.readAddress(), nullptr);
    EXPECT_FALSE(discarding.in.hasFailed());
}

TEST(SnapshotFile, HasTheSameBytesOnEveryTarget) {
    ItemContainer container;
    EXPECT_EQ(saveAll(container), emptySnapshot);

    InteractionBlock block(7u, 3u);
    container.insertNamedItem(&block, "b");
    // The record is 1 + 2 + 4 + 4 = 11 bytes, hence the size 0000000B in the table. It begins at
    // 14, so the table begins at 25, or 00000019. The block made from 7 and 3 is stored as 3, 7.
    EXPECT_EQ(saveAll(container), hex("07EA0420 1503 00000000 00000019 00 00 05 00000003 00000007 00000001") +
                                      bigEndian(ObjectId::of(&block)) +
                                      hex("00000001 6200 0000000B 000003F6 0000000E"));
}

TEST(SnapshotFile, ReadsAsEmptyUnlessHeaderAndTableAreSound) {
    const Bytes record = hex("00 00 05 00000003 00000007");
    // The entry stops before its last word, the record's position, so that each case can supply
    // its own.
    const std::string entry = "00000001 00000009 00000000 0000000B 000003F6 ";
    // A file may open and still refuse its item: a wrong record position spoils only that entry,
    // while a bad header or a cut-off table spoils the file. At 0000000F the 11 bytes would end at
    // 26, one past the table's start.
    const struct {
        const char* header;
        std::string toc;
        unsigned short version;
        bool opens, loads;
    } cases[] = {
        {"07EA0420 1505 00000000 00000019", entry + "0000000E", 0x1505, true, true},
        {"07EA0420 1603 00000000 00000019", entry + "0000000E", 0x1603, false, false},
        {"07EA0421 1503 00000000 00000019", entry + "0000000E", 0, false, false},
        {"07EA0420 1503 00000000 00000000", entry + "0000000E", 0x1503, false, false}, // Never closed.
        {"07EA0420 1503 00000000 00001000", entry + "0000000E", 0x1503, false, false},
        {"07EA0420 1503 00000000 00000019", entry + "000000", 0x1503, false, false},
        {"07EA0420 1503 00000000 00000019", entry + "00000006", 0x1503, true, false}, // In the header.
        {"07EA0420 1503 00000000 00000019", entry + "0000000F", 0x1503, true, false}, // Into the table.
    };
    Engine engine(nullptr);
    for (const auto& [header, toc, version, opens, loads] : cases) {
        SCOPED_TRACE(header + (" " + toc));
        Decoder file(record + hex(toc), hex(header));
        file.in.setEngine(&engine);
        // The version is reported even for most rejected files; only a wrong first word leaves it
        // 0. A newer low byte, 1505, is accepted, but a different high byte, 1603, is not.
        EXPECT_EQ(file.in.getFileVersion(), version);
        EXPECT_EQ(!file.in.hasFailed(), opens);
        // The item is requested from rejected files too, and they must answer with null.
        EXPECT_EQ(file.in.readItem(9u, &engine) != nullptr, loads);
    }
    engine.destroyAll();
}

} // namespace
} // namespace vek::test
