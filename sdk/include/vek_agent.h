#pragma once

#include "vek_memorymanager.h"

#include <cstdint>
#include <span>

namespace vek {

class Engine;
class MemoryProfiler;
class Socket;
class Timer;

enum class DebugMessageType : unsigned char { Info = 0, Warning = 1, Error = 2 };

/// The process-wide link to an external profiling tool, which switches the `Profiler` on and off and receives
/// its statistics, memory profiles and debug text.
///
/// The host sets a connected socket and a timer and calls `connect`; from then on every step serves the tool.
/// The host keeps ownership of everything it sets here.
class VEK_API Agent {
    VEK_ALLOCATED(Agent)

public:
    static void setSocket(Socket* socket);
    static Socket* getSocket() { return s_instance.m_socket; }

    /// The timer paces the sending, and is reset by it. Without one, nothing is held back.
    static void setTimer(Timer* timer) { s_instance.m_timer = timer; }
    static Timer* getTimer() { return s_instance.m_timer; }

    static void setMemoryProfiler(MemoryProfiler* profiler) { s_instance.m_memoryProfiler = profiler; }
    static MemoryProfiler* getMemoryProfiler() { return s_instance.m_memoryProfiler; }

    /// Only kept for the host.
    static void setEngine(Engine* engine) { s_instance.m_engine = engine; }
    static Engine* getEngine() { return s_instance.m_engine; }

    /// The least time between two automatic sends, in seconds.
    static void setAutoSendDelay(float seconds) { s_instance.m_autoSendDelay = seconds; }
    static float getAutoSendDelay() { return s_instance.m_autoSendDelay; }

    /// Waits for the tool's greeting, for as long as the socket is connected.
    static void connect();
    /// Sends a last memory profile and everything buffered. The socket stays open.
    static void disconnect();
    static bool isConnected() { return s_instance.m_connected; }

    /// Acts on the messages that have arrived, without blocking. Those above 4096 bytes are discarded.
    static void pollInput();

    /// Sends the first 1023 characters of `text` at once.
    static void sendDebugMsg(DebugMessageType type, const char* text);
    /// Sends the totals of an enabled `Profiler`, if the auto-send delay has passed.
    static void sendPerformanceStatistics();
    /// Queues the totals of the allocation types that changed since they were last sent.
    static void sendMemoryProfile();

    /// Flushes the agent's socket and the remote debugger's.
    static void flush();
    /// Flushes the agent's socket and restarts the timer, if the auto-send delay has passed.
    static void autoFlush();

private:
    static constexpr unsigned receiveCapacity = 4096;

    constexpr Agent() = default;

    bool isSendDue() const;
    /// The socket, while the agent is connected.
    Socket* getLink() const { return m_connected ? m_socket : nullptr; }
    bool consumeMessage();
    void dropReceived(unsigned count);
    void applySetting(std::span<const std::uint8_t> payload);

    static Agent s_instance;

    Socket* m_socket = nullptr;
    Timer* m_timer = nullptr;
    MemoryProfiler* m_memoryProfiler = nullptr;
    Engine* m_engine = nullptr;
    bool m_connected = false;
    std::uint8_t m_received[receiveCapacity] = {};
    unsigned m_receivedCount = 0;
    /// What has yet to arrive of a message that is too large to keep.
    std::uint64_t m_bytesToDiscard = 0;
    float m_autoSendDelay = 0.05f;
};

} // namespace vek
