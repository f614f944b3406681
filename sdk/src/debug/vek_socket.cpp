/*
 * Queues outgoing bytes until a flush and reads incoming ones straight into the caller's memory.
 * Sending only fills the buffer; flush passes it to sendData while the socket is connected. Both
 * directions loop over partial transfers and stop at the first call that moves nothing. The buffer
 * grows through reserve, and the destructor frees it.
 */
#include "vek_socket.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vek {
namespace {

constexpr unsigned initialCapacity = 1024;

/// How many of the `offered` bytes a transport's result stands for.
unsigned transferred(int result, unsigned offered) {
    // Zero and negative results both count as no progress, and the upper bound keeps the callers'
    // offsets inside their buffers.
    return result < 1 ? 0 : std::min(static_cast<unsigned>(result), offered);
}

} // namespace

Socket::Socket() {
    reserve(initialCapacity);
}

Socket::~Socket() {
    MemoryManager::deallocate(m_buffer);
}

bool Socket::connect(const char* host, unsigned port) {
    String newHost(host); // `host` may be our own, which disconnecting empties.
    disconnect();
    if (!openConnection(newHost.getArray(), port))
        return false;
    m_host = std::move(newHost);
    m_port = port;
    m_connected = true;
    return true;
}

void Socket::disconnect() {
    if (!m_connected)
        return;
    closeConnection();
    m_connected = false;
    m_host.clear();
    m_port = 0;
}

void Socket::send(const void* data, unsigned length) {
    // Computed in 64 bits, so the sum cannot wrap. With 1000 bytes queued, 100 more need 1101,
    // which exceeds 1024 and makes reserve allocate 2202.
    const std::uint64_t needed = std::uint64_t{m_bufferedCount} + length + 1;
    if (needed >= m_capacity && !reserve(2 * needed))
        return;
    std::copy_n(static_cast<const unsigned char*>(data), length, m_buffer + m_bufferedCount);
    m_bufferedCount += length;
}

void Socket::flush() {
    unsigned sent = 0;
    while (m_connected && sent < m_bufferedCount) {
        const unsigned rest = m_bufferedCount - sent;
        const unsigned count = transferred(sendData(m_buffer + sent, rest), rest);
        if (count == 0)
            break;
        sent += count;
    }
    if (sent == 0)
        return;
    m_bufferedCount -= sent;
    // The unsent tail moves to the front for the next flush; the two ranges may overlap, hence
    // memmove.
    std::memmove(m_buffer, m_buffer + sent, m_bufferedCount);
}

unsigned Socket::receive(void* buffer, unsigned length) {
    return receiveAll(buffer, length, false);
}

unsigned Socket::receiveBlocking(void* buffer, unsigned length) {
    return receiveAll(buffer, length, true);
}

bool Socket::reserve(std::uint64_t size) {
    auto* buffer =
        static_cast<unsigned char*>(MemoryManager::allocate(size, __FILE__, __LINE__, "Socket Data"));
    if (!buffer)
        return false;
    // The queued bytes must be copied before the old block is freed.
    std::copy_n(m_buffer, m_bufferedCount, buffer);
    MemoryManager::deallocate(std::exchange(m_buffer, buffer));
    m_capacity = static_cast<unsigned>(size);
    return true;
}

unsigned Socket::receiveAll(void* buffer, unsigned length, bool blocking) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    unsigned received = 0;
    while (m_connected && received < length) {
        const unsigned rest = length - received;
        const unsigned count = transferred(receiveData(bytes + received, rest, blocking), rest);
        if (count == 0)
            break;
        received += count;
    }
    return received;
}

} // namespace vek
