#pragma once

#include "korax/printer/ports/UartBase.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::net {
class Connector;
class Stream;
}  // namespace platform::net

// The byte port of a network printer: a TCP client connection to a dotted
// IPv4 address and port, given as "host:port".
//
// States: closed -> open (Open) -> closed (Close, a failed open, or a peer
// found gone). Independently suspended (Suspend) or not (Resume); while
// suspended the socket stays closed and Open fails without connecting.
//
// Failures are results: a connection that cannot be made within the
// connect limit (5 s) or a socket that cannot be created is reported to the
// library log and Open returns false. A peer that ends the connection or
// resets it closes the socket, so the next use connects again.
//
// Close ends the connection in order: the input that came is read away
// first, so that the close is a FIN after every byte written and never a
// reset, which would let the printer throw away what it has not read. The
// next connection after such a close, when the printer had acknowledged
// every byte of the old one, continues the link (the printer serves one
// connection at a time, the old one to its end); a connection after one
// closed with bytes unacknowledged, after one the peer ended, reset or
// refused, and the first, is a new link (UART::Base::Link).
class Socket : public UART::Base {
public:
    static constexpr std::int64_t kConnectLimitMs = 5000;
    // How long Write waits for room while the peer takes nothing.
    static constexpr std::int64_t kSendStallLimitMs = 5000;
    // Longest host text (a dotted IPv4 address) and port text.
    static constexpr std::size_t kHostLength = 15;
    static constexpr std::size_t kPortLength = 7;

    // Receives each failure message with the error number it reports.
    using Reporter = std::function<void(const std::string& message, int error)>;

    // Nothing is connected yet; a non-null address is stored with SetAddress.
    explicit Socket(const char* address = nullptr);
    // A socket whose connections come from `connector` (which must outlive it).
    Socket(const char* address, platform::net::Connector& connector);
    ~Socket() override;

    // "host:port" sets both (split at the first colon); a text without a
    // colon sets only the host and keeps the port text. A host longer than
    // 15 characters or a port longer than 7 is kept, but never connects.
    void SetAddress(const char* text);
    // host, ":", port.
    [[nodiscard]] std::string GetAddress() const;

    // Close, SetAddress(text), Open.
    [[nodiscard]] bool OpenByName(const char* text) override;
    // Already open: true, no reconnection. Suspended: false.
    [[nodiscard]] bool Open() override;
    [[nodiscard]] bool Close() override;
    // Sends until every byte went; waits for room while the peer's window
    // is full, at most the stall limit without progress. Returns the count
    // sent; a broken connection is closed.
    [[nodiscard]] unsigned Write(const void* data, unsigned length) override;
    // Sends what the connection takes within limitMs; a broken connection
    // is closed.
    [[nodiscard]] unsigned WriteSome(const void* data, unsigned length, std::int64_t limitMs) override;
    // Bytes sent that the printer has not acknowledged; a connection found
    // reset is closed (its queue is lost) and counts 0.
    [[nodiscard]] std::size_t Unsent() override;
    // Of those, the bytes not sent yet (the printer's window is full); a
    // connection found reset is closed and counts 0.
    [[nodiscard]] std::size_t Held() override;
    // What has arrived, never waiting; 0 when nothing has.
    [[nodiscard]] unsigned Read(void* buffer, unsigned length) override;
    [[nodiscard]] bool IsClosed() override;
    [[nodiscard]] std::optional<std::size_t> UnsentWhenLost(std::uint64_t link) const override;
    [[nodiscard]] UART::ModemStatus& GetModemStatus(UART::ModemStatus& out) override;
    [[nodiscard]] int GetType() override;

    void Suspend();
    void Resume();
    [[nodiscard]] bool IsSuspended() const { return suspended_; }

    // For tests: shorter limits, and a reporter in place of the library log.
    void SetConnectLimit(std::int64_t ms) { connectLimitMs_ = ms; }
    void SetSendStallLimit(std::int64_t ms) { sendStallLimitMs_ = ms; }
    void SetReporter(Reporter reporter);

protected:
    void WaitForInput(std::int64_t remainingMs) override;

private:
    void Report(const char* prefix, int error) const;
    // A count of the stream's send queue; a connection found reset is
    // closed and counts 0.
    [[nodiscard]] std::size_t SendQueue(std::optional<std::size_t> (platform::net::Stream::*count)());
    // Sends until every byte went, waiting for room at most limitMs: since
    // the last progress, or (fromProgress false) in all.
    [[nodiscard]] unsigned Send(const void* data, unsigned length, std::int64_t limitMs, bool fromProgress);

    // The peer is gone (it ended or reset the connection, or a send failed):
    // the socket closes, and the next connection is a new link.
    void Lose();
    // The link ends, with `unsent` of its bytes not acknowledged (nothing:
    // not known).
    void Lost(std::optional<std::size_t> unsent);

    std::string host_;
    std::string port_;
    bool suspended_ = false;
    bool continues_ = false;  // the next connection continues the link
    std::uint64_t sent_ = 0;  // bytes sent on the connection
    std::uint64_t lostLink_ = 0;  // the link lost last (0: none)
    std::optional<std::size_t> lostUnsent_;  // of its bytes, not acknowledged
    platform::net::Connector& connector_;
    std::unique_ptr<platform::net::Stream> stream_;
    std::int64_t connectLimitMs_ = kConnectLimitMs;
    std::int64_t sendStallLimitMs_ = kSendStallLimitMs;
    Reporter reporter_;
};
