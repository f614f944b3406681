/*
 * Exercises the buffered socket and the Agent that exchanges framed messages over it, with a
 * scripted transport in place of a network. Tests feed raw bytes in, let the Agent poll them and
 * compare the bytes it sends with messages built by hand. The Agent and the Profiler are used
 * through static calls, so the fixture attaches its own socket and timer and undoes every setting
 * afterwards.
 */
#include "support/scripted_socket.h"
#include "vek_agent.h"
#include "vek_memoryprofiler.h"
#include "vek_profiler.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vek::test {
namespace {

TEST(Socket, KeepsWhatTheTransportCannotTake) {
    Bytes data(5000);
    std::iota(data.begin(), data.end(), 0);
    ScriptedSocket socket(false);
    // These bytes are sent before connect() and must still arrive first, once there is a
    // connection.
    socket.send(data.data(), 1000);
    socket.flush();
    socket.connect("peer", 1);
    socket.send(data.data() + 1000, 4000);
    EXPECT_TRUE(socket.sent.empty());

    socket.bytesPerCall = 7;
    socket.sendBudget = 100;
    socket.flush();
    // The budget is not a multiple of the 7 bytes per call: 14 full calls carry 98 bytes and 2
    // more follow. The rest has to stay queued in order.
    EXPECT_EQ(socket.sent.size(), 100u);
    socket.sendBudget = ScriptedSocket::unlimited;
    socket.flush();
    // A second flush finds nothing left and must not repeat anything.
    socket.flush();
    EXPECT_EQ(socket.sent, data);
}

TEST(Socket, ReceivesOnlyWhileConnected) {
    ScriptedSocket socket;
    socket.bytesPerCall = 2;
    socket.feed("abcdefg");
    char text[9] = {};
    // The transport yields 2 bytes per call, so the blocking call has to gather "ab", "cd" and
    // "e", while the plain receive below returns after a single "fg".
    EXPECT_EQ(socket.receiveBlocking(text, 5), 5u);
    EXPECT_TRUE(socket.lastReceiveBlocked);
    EXPECT_EQ(socket.receive(text + 5, 3), 2u);
    EXPECT_FALSE(socket.lastReceiveBlocked);
    EXPECT_STREQ(text, "abcdefg");

    socket.acceptsConnections = false;
    EXPECT_FALSE(socket.connect("other", 2));
    socket.disconnect();
    // The refused connect and the disconnect together close the old connection once, not twice.
    EXPECT_EQ(socket.closeCount, 1);
    EXPECT_TRUE(socket.getHost().isEmpty());
    socket.feed("h");
    EXPECT_EQ(socket.receive(text, 1), 0u);
}

// Builds the 12 bytes before a body: a fixed marker, the type with three zero bytes, and the
// big-endian length of the body alone.
Bytes header(std::uint8_t type, std::uint32_t length) {
    return hex("AE9402CD") + Bytes{type, 0, 0, 0} + bigEndian(length);
}

const Bytes greeting = header(3, 4) + hex("02 00 0000");
const Bytes startProfiling = header(3, 4) + hex("01 00 0100");

class AgentTest : public testing::Test {
protected:
    AgentTest() {
        Agent::setSocket(&socket);
        Agent::setTimer(&timer);
    }

    ~AgentTest() override {
        // The order matters. A test's profiler is a local that is gone by now, and disconnect()
        // sends outstanding memory data, so the profiler is detached first. The socket stays
        // attached until disconnect() has used it.
        Agent::setMemoryProfiler(nullptr);
        Agent::disconnect();
        Agent::setSocket(nullptr);
        Agent::setTimer(nullptr);
        Agent::setAutoSendDelay(0.05f);
        Profiler::setEnabled(false);
    }

    // Polls until the socket is drained, since one poll need not take everything. Skipped bytes
    // have to be read as well, or the loop would not end.
    void receive(const Bytes& bytes) {
        socket.feed(bytes);
        while (!socket.incoming.empty())
            Agent::pollInput();
    }

    // Delays for setAutoSendDelay(): any elapsed time exceeds -1, and no test runs long enough to
    // reach 1e9.
    static constexpr float always = -1.0f;
    static constexpr float never = 1e9f;

    ScriptedSocket socket;
    Timer timer;
};

TEST_F(AgentTest, ActsOnAMessageWhenItsLastByteArrives) {
    // The greeting is 12 + 4 = 16 bytes long, and the first 15 must have no effect.
    for (const std::uint8_t byte : greeting) {
        EXPECT_FALSE(Agent::isConnected());
        receive({byte});
    }
    EXPECT_TRUE(Agent::isConnected());

    // A message of unknown type is skipped by its length, so the one right behind it still works.
    receive(header(9, 1) + hex("00") + startProfiling);
    EXPECT_TRUE(Profiler::isEnabled());
    receive(header(3, 4) + hex("01 FF 0000"));
    EXPECT_FALSE(Profiler::isEnabled());
}

TEST_F(AgentTest, ConnectWaitsOnlyWhileTheSocketIsConnected) {
    socket.disconnect();
    socket.feed(greeting);
    Agent::connect();
    EXPECT_FALSE(Agent::isConnected());
    socket.connect("peer", 1);
    // The greeting is not fed again: the first call must have left it unread.
    Agent::connect();
    EXPECT_TRUE(Agent::isConnected());
}

TEST_F(AgentTest, SkipsUnusableMessagesAndKeepsItsPlace) {
    // In order: a wrong marker, a body one byte short, an empty body, a body one byte over the
    // limit, and a long body that ends in what looks like a valid message. The last must be
    // skipped by its length, not searched.
    const Bytes unusable[] = {
        hex("AE9402CE 03000000 00000004 01000100"),
        header(3, 3) + hex("010001"),
        header(3, 0),
        header(3, 4085) + hex("01000100") + Bytes(4081),
        header(3, 10000) + Bytes(10000 - startProfiling.size()) + startProfiling,
    };
    for (const Bytes& message : unusable) {
        receive(message + greeting);
        EXPECT_FALSE(Profiler::isEnabled());
        EXPECT_TRUE(Agent::isConnected());
        // Each round needs its own greeting to connect again.
        Agent::disconnect();
    }

    // The largest body accepted: with the 12 header bytes it makes 4096.
    receive(header(3, 4084) + hex("01000100") + Bytes(4080));
    EXPECT_TRUE(Profiler::isEnabled());
    // Adding the 12 header bytes to this length wraps a 32-bit sum to 0. The greeting has to count
    // as part of the huge body and stay without effect.
    receive(header(3, 0xFFFFFFF4) + greeting);
    EXPECT_FALSE(Agent::isConnected());
}

TEST_F(AgentTest, SendsDebugTextAtOnce) {
    Agent::sendDebugMsg(DebugMessageType::Error, "unheard");
    receive(greeting);
    socket.bytesPerCall = 3;
    Agent::sendDebugMsg(DebugMessageType::Warning, "hi");
    // The text from before the greeting is missing, so it was dropped and not queued. The length 7
    // covers 2 bytes of text length, 1 of type, the 2 letters and 2 zero bytes.
    EXPECT_EQ(socket.takeSent(), hex("AE9402CD 00000000 00000007 0002 01 6869 00 00"));
    Agent::sendDebugMsg(DebugMessageType::Info, std::string(2000, 'x').c_str());
    // The text is cut to 1023 characters, so the body is 2 + 1 + 1023 + 2 = 1028 bytes.
    EXPECT_EQ(socket.takeSent(), header(0, 1028) + hex("03FF 00") + Bytes(1023, 'x') + hex("0000"));
}

TEST_F(AgentTest, PacesTheStatistics) {
    receive(greeting);
    Agent::setAutoSendDelay(always);
    // Profiling is still off, so this sends nothing, as the check for an empty socket below
    // confirms.
    Agent::sendPerformanceStatistics();
    receive(startProfiling);
    Profiler::reset();
    Profiler::begin(127, true);
    for (Timer busy; busy.getTime() < 1e-4f;) {
    }
    Profiler::end(127);

    Agent::setAutoSendDelay(never);
    Agent::sendPerformanceStatistics();
    Agent::flush();
    EXPECT_TRUE(socket.sent.empty());

    Agent::setAutoSendDelay(always);
    Agent::sendPerformanceStatistics();
    const Bytes microseconds = bigEndian(static_cast<std::uint32_t>(Profiler::getTime(127) * 1e6f));
    // The body is two tables of 128 four-byte values, times and then counts. Task 127 is the last
    // entry of each, after 127 * 4 = 508 zero bytes.
    EXPECT_EQ(socket.sent, header(2, 1024) + Bytes(508) + microseconds + Bytes(508) + bigEndian(1));
}

TEST_F(AgentTest, SendsOnlyTheAllocationTypesThatChanged) {
    const std::string longName(100, 'n');
    char blocks[3] = {};
    MemoryProfiler profiler;
    profiler.allocate(&blocks[0], 10, "", 0, "A");
    profiler.allocate(&blocks[1], 20, "", 0, "A");
    Agent::setMemoryProfiler(&profiler);
    Agent::setAutoSendDelay(never);
    receive(greeting);

    Agent::sendMemoryProfile();
    EXPECT_TRUE(socket.sent.empty());
    Agent::flush();
    // The flush sends the profile although its delay has not run out. Its record is 64 bytes of
    // name, 2 allocations and their total of 10 + 20 = 30 bytes.
    EXPECT_EQ(socket.takeSent(), header(4, 72) + hex("41") + Bytes(63) + bigEndian(2) + bigEndian(30));

    profiler.allocate(&blocks[2], 5, "", 0, longName.c_str());
    Agent::disconnect();
    // Disconnecting sends what is outstanding. "A" has not changed and is left out, and the long
    // name is cut to 63 characters and a zero byte.
    EXPECT_EQ(socket.takeSent(), header(4, 72) + Bytes(63, 'n') + hex("00") + bigEndian(1) + bigEndian(5));
}

} // namespace
} // namespace vek::test
