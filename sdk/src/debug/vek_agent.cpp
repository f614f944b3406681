#include "vek_agent.h"

#include "platform/vek_byteorder.h"
#include "vek_memoryprofiler.h"
#include "vek_profiler.h"
#include "vek_remotedebug.h"
#include "vek_socket.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace vek {
namespace {

// A message is the magic number, a type byte, three zeros and the payload's length, then the payload.
constexpr std::uint32_t magic = 0xAE9402CD;
constexpr unsigned typeOffset = 4;
constexpr unsigned lengthOffset = 8;
constexpr unsigned headerSize = 12;

enum class MessageType : std::uint8_t { DebugText = 0, Statistics = 2, Setting = 3, MemoryProfile = 4 };

// A setting is its id, an unused byte and a 16-bit value.
enum class Setting : std::uint8_t { Profiling = 1, Connected = 2 };
constexpr unsigned settingValueOffset = 2;
constexpr unsigned settingSize = 4;

constexpr unsigned longestDebugText = 1023;
constexpr unsigned typeNameSize = 64;

template <typename Word>
void sendWord(Socket& socket, Word word) {
    socket.send(toBigEndian(word).data(), sizeof(Word));
}

void sendZeros(Socket& socket, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        sendWord<std::uint8_t>(socket, 0);
}

void sendHeader(Socket& socket, MessageType type, std::uint32_t payloadSize) {
    sendWord(socket, magic);
    sendWord(socket, static_cast<std::uint8_t>(type));
    sendZeros(socket, lengthOffset - typeOffset - 1);
    sendWord(socket, payloadSize);
}

unsigned lengthUpTo(std::string_view text, unsigned limit) {
    return static_cast<unsigned>(text.substr(0, limit).size());
}

std::uint32_t toMicroseconds(float seconds) {
    constexpr double largest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::clamp<double>(seconds * 1e6f, 0.0, largest));
}

void sendAllocationType(Socket& socket, const ProfilingAllocationType& type) {
    const unsigned nameLength = lengthUpTo(type.getString(), typeNameSize - 1);
    sendHeader(socket, MessageType::MemoryProfile, typeNameSize + 2 * sizeof(std::uint32_t));
    socket.send(type.getString(), nameLength);
    sendZeros(socket, typeNameSize - nameLength);
    sendWord<std::uint32_t>(socket, type.getCount());
    sendWord<std::uint32_t>(socket, type.getBytes());
}

} // namespace

// With no destructor to run, the agent can still be flushed by an engine that is destroyed at exit.
constinit Agent Agent::s_instance;

void Agent::setSocket(Socket* socket) {
    if (socket == s_instance.m_socket)
        return;
    s_instance.m_socket = socket;
    s_instance.m_receivedCount = 0;
    s_instance.m_bytesToDiscard = 0;
}

void Agent::connect() {
    while (!isConnected() && getSocket() && getSocket()->isConnected())
        pollInput();
}

void Agent::disconnect() {
    if (!isConnected())
        return;
    sendMemoryProfile();
    flush();
    s_instance.m_connected = false;
}

void Agent::pollInput() {
    Agent& agent = s_instance;
    if (agent.m_socket)
        agent.m_receivedCount += agent.m_socket->receive(agent.m_received + agent.m_receivedCount,
                                                         receiveCapacity - agent.m_receivedCount);
    while (agent.consumeMessage()) {
    }
}

bool Agent::consumeMessage() {
    if (m_bytesToDiscard > 0) {
        const auto count = static_cast<unsigned>(std::min<std::uint64_t>(m_bytesToDiscard, m_receivedCount));
        dropReceived(count);
        m_bytesToDiscard -= count;
    }
    if (m_receivedCount < headerSize)
        return false;

    const std::uint32_t payloadSize = fromBigEndian<std::uint32_t>(m_received + lengthOffset);
    if (payloadSize > receiveCapacity - headerSize) {
        m_bytesToDiscard = std::uint64_t{headerSize} + payloadSize;
        return true;
    }
    if (payloadSize > m_receivedCount - headerSize)
        return false;

    if (fromBigEndian<std::uint32_t>(m_received) == magic &&
        MessageType{m_received[typeOffset]} == MessageType::Setting)
        applySetting({m_received + headerSize, payloadSize});
    dropReceived(headerSize + payloadSize);
    return true;
}

void Agent::dropReceived(unsigned count) {
    m_receivedCount -= count;
    std::memmove(m_received, m_received + count, m_receivedCount);
}

void Agent::applySetting(std::span<const std::uint8_t> payload) {
    if (payload.size() < settingSize)
        return;
    switch (Setting{payload[0]}) {
    case Setting::Profiling:
        Profiler::setEnabled(fromBigEndian<std::uint16_t>(&payload[settingValueOffset]) != 0);
        break;
    case Setting::Connected:
        m_connected = true;
        break;
    }
}

void Agent::sendDebugMsg(DebugMessageType type, const char* text) {
    Socket* socket = s_instance.getLink();
    if (!socket)
        return;
    constexpr unsigned trailingZeros = 2;
    const unsigned length = lengthUpTo(text, longestDebugText);
    sendHeader(*socket, MessageType::DebugText,
               sizeof(std::uint16_t) + sizeof(type) + length + trailingZeros);
    sendWord(*socket, static_cast<std::uint16_t>(length));
    sendWord(*socket, static_cast<std::uint8_t>(type));
    socket->send(text, length);
    sendZeros(*socket, trailingZeros);
    socket->flush();
}

void Agent::sendPerformanceStatistics() {
    Socket* socket = s_instance.getLink();
    if (!socket || !Profiler::isEnabled() || !s_instance.isSendDue())
        return;
    sendHeader(*socket, MessageType::Statistics, 2 * Profiler::taskCount * sizeof(std::uint32_t));
    for (unsigned task = 0; task < Profiler::taskCount; ++task)
        sendWord(*socket, toMicroseconds(Profiler::getTime(task)));
    for (unsigned task = 0; task < Profiler::taskCount; ++task)
        sendWord<std::uint32_t>(*socket, Profiler::getCount(task));
    autoFlush();
}

void Agent::sendMemoryProfile() {
    Socket* socket = s_instance.getLink();
    MemoryProfiler* profiler = getMemoryProfiler();
    if (!socket || !profiler || !profiler->isDirty())
        return;
    for (const ProfilingAllocationType* type = profiler->getFirstAllocationType(); type;
         type = type->getNext())
        if (type->isDirty())
            sendAllocationType(*socket, *type);
    profiler->clearDirty();
    autoFlush();
}

void Agent::flush() {
    if (Socket* socket = s_instance.getLink())
        socket->flush();
    RemoteDebug::flush();
}

void Agent::autoFlush() {
    if (!s_instance.isSendDue())
        return;
    if (Timer* timer = getTimer())
        timer->reset();
    if (Socket* socket = getSocket())
        socket->flush();
}

bool Agent::isSendDue() const {
    return !m_timer || m_timer->getTime() > m_autoSendDelay;
}

} // namespace vek
