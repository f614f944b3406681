#pragma once

#include "vek_memorymanager.h"
#include "vek_string.h"

namespace vek {

/// The byte transport to debugging tools. The library has no network code: the host derives from this class
/// and supplies the four protected operations.
///
/// Destroying a socket does not close its connection.
class VEK_API Socket {
    VEK_ALLOCATED(Socket)

public:
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    virtual ~Socket();

    /// Closes the current connection first, so after a failure there is none.
    bool connect(const char* host, unsigned port);
    void disconnect();
    bool isConnected() const { return m_connected; }

    /// The peer of the open connection; empty and 0 without one.
    const String& getHost() const { return m_host; }
    unsigned getPort() const { return m_port; }

    /// Buffers the bytes, connected or not. Nothing goes out before `flush`.
    void send(const void* data, unsigned length);

    /// Sends what the transport will take now and keeps the rest for the next time.
    void flush();

    /// Receives until `length` bytes have arrived or the transport has no more, and returns their number.
    /// @{
    unsigned receive(void* buffer, unsigned length);
    unsigned receiveBlocking(void* buffer, unsigned length);
    /// @}

protected:
    Socket();

    virtual bool openConnection(const char* host, unsigned port) = 0;
    virtual void closeConnection() = 0;
    /// Returns the number of bytes received; less than 1 when there are no more.
    virtual int receiveData(void* buffer, unsigned length, bool blocking) = 0;
    /// Returns the number of bytes sent; less than 1 when none can be sent now.
    virtual int sendData(const void* buffer, unsigned length) = 0;

private:
    bool reserve(std::uint64_t size);
    unsigned receiveAll(void* buffer, unsigned length, bool blocking);

    bool m_connected = false;
    unsigned char* m_buffer = nullptr;
    String m_host;
    unsigned m_port = 0;
    unsigned m_capacity = 0;
    unsigned m_bufferedCount = 0;
};

} // namespace vek
