/*
 * Checks the byte stream in which RemoteDebug describes objects, their children and their
 * parameters. Calls are made as a program would make them, and the records are read back from a
 * recorder, a scripted socket or an output stream and compared byte by byte. Since connections and
 * sinks are set through static calls, each test disconnects or lets its recorder go out of scope.
 */
#include "support/debug_recorder.h"
#include "support/scripted_socket.h"
#include "vek_frame.h"
#include "vek_memoryoutputstream.h"
#include "vek_objectid.h"
#include "vek_plane.h"

#include <gtest/gtest.h>

#include <bit>

namespace vek::test {
namespace {

// Only the addresses of these two matter, as identities for the debug calls. Being separate
// objects, they have different addresses despite equal values.
const int parent = 0;
const int child = 0;

Bytes idOf(const void* object) {
    return littleEndian(ObjectId::of(object));
}

Bytes reals(std::initializer_list<float> values) {
    Bytes bytes;
    for (const float value : values)
        bytes = bytes + littleEndian(std::bit_cast<std::uint32_t>(value));
    return bytes;
}

TEST(RemoteDebug, WritesTheSameRecordsToBothSinks) {
    ScriptedSocket socket;
    RemoteDebug::setSocket(&socket);
    const DebugRecorder recorder;
    RemoteDebug::createObject(&parent, DebugObjectType::Joint, "ab");
    RemoteDebug::addChild(&parent, &child);
    VEK_PUBLISH(&parent, "ab", 1.0f);
    // Republishing leaves out the label, yet the recorder must find the new value under "ab", so
    // the record is matched by the label's hash.
    VEK_REPUBLISH(&parent, "ab", 2.0f);
    EXPECT_EQ(recorder.getName(&parent), "ab");
    EXPECT_TRUE(recorder.isChild(&parent, &child));
    EXPECT_EQ(recorder.getValue<float>(&parent, "ab"), 2.0f);
    RemoteDebug::removeChild(&parent, &child);
    RemoteDebug::removeObject(&parent);

    const Bytes id = idOf(&parent);
    // A record is a type byte, a four-byte little-endian size and that many bytes. The first
    // parameter has 16: id 4, label hash 4, value type 1, float 4 and "ab" with its zero byte 3.
    // Its update has 14, as the label shrinks to the zero byte. The hash 0x125 is 97 + 2 * 98,
    // from the letters' codes.
    const Bytes expected = hex("01 08000000 0C") + id + hex("616200") +                   //
                           hex("03 08000000") + id + idOf(&child) +                       //
                           hex("05 10000000") + id + hex("25010000 01 0000803F 616200") + //
                           hex("05 0E000000") + id + hex("25010000 01 00000040 00") +     //
                           hex("04 08000000") + id + idOf(&child) +                       //
                           hex("02 04000000") + id;
    EXPECT_EQ(recorder.getBytes(), expected);
    // The recorder has everything already, but the socket holds its data back until the
    // disconnect.
    EXPECT_TRUE(socket.sent.empty());
    RemoteDebug::disconnect();
    EXPECT_EQ(socket.sent, expected);
    RemoteDebug::setSocket(nullptr);
}

TEST(RemoteDebug, EncodesEveryValueType) {
    const DebugRecorder recorder;
    // The static type of the value selects the encoding, so the lambda is generic and callers cast
    // where the type matters.
    const auto expectEncoding = [&](const auto& value, int type, const Bytes& bytes) {
        VEK_PUBLISH(&parent, "Value", value);
        const DebugRecord record = recorder.getRecords().back();
        EXPECT_EQ(record.type, type);
        EXPECT_EQ(record.value, bytes) << "type " << type;
    };
    const Matrix matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The first word is the size of the block in bytes and counts itself. With 12, the words 12, 1
    // and 2 are written and the 3 is not.
    const std::uint32_t block[] = {12, 1, 2, 3};

    expectEncoding(0x01020304u, 2, hex("04030201"));
    expectEncoding(Point(1, 2, 3), 3, reals({1, 2, 3, 0}));
    expectEncoding(Vector(1, 2, 3), 4, reals({1, 2, 3, 0}));
    expectEncoding(Plane(0, 1, 0, 5), 5, reals({0, 1, 0, 5}));
    // Nine matrix values, three for the origin and a closing zero, which points and vectors have
    // as well.
    expectEncoding(Frame(matrix, Point(10, 11, 12)), 6, reals({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}));
    expectEncoding(matrix, 7, reals({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    expectEncoding(reinterpret_cast<const unsigned char*>(block), 8, hex("0C000000 01000000 02000000"));
    expectEncoding(String("ab"), 9, hex("616200"));
    expectEncoding(true, 10, hex("01"));
    expectEncoding(&child, 11, idOf(&child));
    expectEncoding(static_cast<const void*>(nullptr), 11, hex("00000000"));
}

TEST(RemoteDebug, WritesARecordOfAnySizeInOnePiece) {
    struct Sink : MemoryOutputStream {
        // The base class needs no buffer, because write() is replaced and keeps each call as a
        // piece of its own.
        Sink() : MemoryOutputStream(nullptr) {}
        int write(const void* buffer, unsigned count) override {
            const auto* bytes = static_cast<const std::uint8_t*>(buffer);
            pieces.emplace_back(bytes, bytes + count);
            return 0;
        }
        std::vector<Bytes> pieces;
    } sink;

    std::vector<Bytes> expected;
    RemoteDebug::setOutputStream(&sink);
    RemoteDebug::connect(RemoteDebug::generalMask);
    // A whole record is 5 + 6 + length bytes, so 245 and 246 give 256 and 257, either side of a
    // round size, and 70000 needs more than 16 bits.
    for (const unsigned length : {0u, 245u, 246u, 70000u}) {
        RemoteDebug::createObject(&parent, DebugObjectType::Generic, std::string(length, 'n').c_str());
        // The 6 is the object type, the four-byte id and the zero byte after the name.
        expected.push_back(hex("01") + littleEndian(6 + length) + hex("00") + idOf(&parent) +
                           Bytes(length, 'n') + hex("00"));
    }
    RemoteDebug::disconnect();
    RemoteDebug::setOutputStream(nullptr);
    EXPECT_EQ(sink.pieces, expected);
}

TEST(RemoteDebug, SendsOnlyWhatTheMaskAsksFor) {
    // The mask 2 lets the general record through but not the detailed one. The late record fails
    // for another reason: it comes after the disconnect.
    const DebugRecorder recorder(2);
    VEK_PUBLISH(&parent, "Detail", 1u, RemoteDebug::detailMask);
    VEK_PUBLISH(&parent, "General", 1u);
    RemoteDebug::disconnect();
    RemoteDebug::writeParameter(1u, &parent, true, "Late");
    EXPECT_EQ(recorder.getLabels(&parent), std::vector<std::string>{"General"});
}

TEST(RemoteDebug, MarksAFrameBreakWithOneByte) {
    const DebugRecorder recorder;
    RemoteDebug::frameBreak(nullptr);
    RemoteDebug::disconnect();
    RemoteDebug::frameBreak(nullptr);
    // A frame break has no size field, and the second one, after the disconnect, leaves no trace.
    EXPECT_EQ(recorder.getBytes(), hex("00"));
}

TEST(RemoteDebug, HashesCharactersAsSignedBytes) {
    // As a signed byte, FE is -2, and 1 + 2 * -2 = -3 is 0xFFFFFFFD. Unsigned it would be 254 and
    // give 509, so the result must not depend on whether char is signed.
    EXPECT_EQ(RemoteDebug::hashFunction("\x01\xFE"), 0xFFFFFFFDu);
}

} // namespace
} // namespace vek::test
