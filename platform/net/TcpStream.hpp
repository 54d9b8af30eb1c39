#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform::net {

// What one step of a non-blocking send or receive did.
struct [[nodiscard]] IoResult {
    enum class Outcome { Moved, WouldBlock, PeerClosed, Failed };
    Outcome outcome = Outcome::Failed;
    std::size_t count = 0;  // bytes moved (Moved only)
    int error = 0;          // the errno of a failure
};

// A connected TCP stream. The descriptor itself is non-blocking, so no call
// passes a flag but MSG_NOSIGNAL. Destroying the stream shuts both
// directions down and closes it at once (no lingering close).
class Stream {
public:
    virtual ~Stream() = default;
    // One send step, never raising SIGPIPE and never waiting. A peer that
    // went away is a failure (EPIPE, ECONNRESET).
    [[nodiscard]] virtual IoResult Send(const void* data, std::size_t length) = 0;
    // One receive step, never waiting; PeerClosed when the peer ended the
    // stream.
    [[nodiscard]] virtual IoResult Receive(void* buffer, std::size_t length) = 0;
    // Wait at most timeoutMs; true when the stream is writable (readable),
    // or has an error or hang-up to report.
    [[nodiscard]] virtual bool WaitWritable(std::int64_t timeoutMs) = 0;
    [[nodiscard]] virtual bool WaitReadable(std::int64_t timeoutMs) = 0;
    // Bytes sent that the peer has not acknowledged yet (still queued here
    // or on their way); nothing once the connection has failed (reset),
    // since the queue is then thrown away and its count means nothing.
    [[nodiscard]] virtual std::optional<std::size_t> Unacknowledged() = 0;
    // Of those, the bytes not sent to the peer yet (held here while its
    // window is full); what is sent and unacknowledged is no more than the
    // peer's window. A stream that cannot tell counts them all.
    [[nodiscard]] virtual std::optional<std::size_t> NotSent() { return Unacknowledged(); }
    // The bytes of the stream the peer acknowledged in all, also once the
    // connection has failed (what the peer had before its reset); nothing
    // when the stream cannot tell.
    [[nodiscard]] virtual std::optional<std::uint64_t> Acknowledged() { return std::nullopt; }
    // The port of this end of the connection (host byte order); 0 when the
    // stream cannot tell.
    [[nodiscard]] virtual std::uint16_t LocalPort() const { return 0; }
};

struct [[nodiscard]] ConnectResult {
    std::unique_ptr<Stream> stream;  // null on failure
    int error = 0;                   // errno of the failure; ETIMEDOUT past the limit
    bool socketFailed = false;       // the socket itself could not be created
};

// Makes TCP connections. The system connector is the only one in
// production; tests hand their own to inject faults.
class Connector {
public:
    virtual ~Connector() = default;
    // Connects to the IPv4 address (network byte order) and port within
    // limitMs milliseconds.
    [[nodiscard]] virtual ConnectResult Connect(std::uint32_t address, std::uint16_t port, std::int64_t limitMs) = 0;
};

// Non-blocking connect with poll and a SO_ERROR check (Linux marks a
// refused connect writable), send buffer of 128 KiB, SO_REUSEADDR; once
// connected, TCP_NODELAY, so that small writes go out at once.
[[nodiscard]] Connector& SystemConnector();

}  // namespace platform::net
