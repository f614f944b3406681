#pragma once

#include "support/bytes.h"
#include "vek_socket.h"

#include <deque>
#include <limits>
#include <utility>

namespace vek::test {

/// A transport whose peer is the test. It never blocks: when the script has run out, nothing more arrives.
class ScriptedSocket : public Socket {
public:
    static constexpr unsigned unlimited = std::numeric_limits<unsigned>::max();

    explicit ScriptedSocket(bool connected = true) {
        if (connected)
            connect("peer", 1);
    }

    /// Adds to what the peer has sent.
    void feed(const Bytes& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
    void feed(std::string_view text) { incoming.insert(incoming.end(), text.begin(), text.end()); }

    /// What the peer has received since the last call.
    Bytes takeSent() { return std::exchange(sent, {}); }

    std::deque<std::uint8_t> incoming;
    Bytes sent;
    /// The most that one call moves, in either direction.
    unsigned bytesPerCall = unlimited;
    /// How much more the peer takes before sending reports an error.
    unsigned sendBudget = unlimited;
    bool acceptsConnections = true;
    int closeCount = 0;
    bool lastReceiveBlocked = false;

protected:
    bool openConnection(const char*, unsigned) override { return acceptsConnections; }
    void closeConnection() override { ++closeCount; }

    int receiveData(void* buffer, unsigned length, bool blocking) override {
        lastReceiveBlocked = blocking;
        const auto count = static_cast<int>(std::min<std::size_t>({length, bytesPerCall, incoming.size()}));
        std::copy_n(incoming.begin(), count, static_cast<std::uint8_t*>(buffer));
        incoming.erase(incoming.begin(), incoming.begin() + count);
        return count;
    }

    int sendData(const void* buffer, unsigned length) override {
        if (sendBudget == 0)
            return -1;
        const unsigned count = std::min({length, bytesPerCall, sendBudget});
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        sent.insert(sent.end(), bytes, bytes + count);
        sendBudget -= count;
        return static_cast<int>(count);
    }
};

} // namespace vek::test
