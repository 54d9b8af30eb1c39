// The system connector and the TCP stream it returns.
#include <new>
#include "platform/net/TcpStream.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace platform::net {

namespace {

constexpr int kSendBuffer = 131072;

[[nodiscard]] std::int64_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Polls fd for the events for at most timeoutMs; the revents, 0 on time-out.
[[nodiscard]] short WaitFor(int fd, short events, std::int64_t timeoutMs)
{
    const std::int64_t deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const std::int64_t left = deadline - NowMs();
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, left <= 0 ? 0 : static_cast<int>(left > 1000000 ? 1000000 : left));
        if (r > 0)
            return p.revents;
        if (r == 0 || errno != EINTR)
            return 0;
    }
}

[[nodiscard]] IoResult Step(ssize_t n, bool receiving)
{
    if (n > 0)
        return {IoResult::Outcome::Moved, static_cast<std::size_t>(n), 0};
    if (n == 0)
        return receiving ? IoResult{IoResult::Outcome::PeerClosed, 0, 0}
                         : IoResult{IoResult::Outcome::Moved, 0, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {IoResult::Outcome::WouldBlock, 0, 0};
    return {IoResult::Outcome::Failed, 0, errno};
}

class TcpStream final : public Stream {
public:
    explicit TcpStream(int fd) : fd_(fd) {}
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream() override
    {
        (void)shutdown(fd_, SHUT_RDWR);  // result dropped: a socket ended with its object has no one to tell
        (void)close(fd_);  // result dropped: as above
    }

    [[nodiscard]] IoResult Send(const void* data, std::size_t length) override
    {
        return Step(send(fd_, data, length, MSG_NOSIGNAL), false);
    }
    [[nodiscard]] IoResult Receive(void* buffer, std::size_t length) override
    {
        if (length == 0)
            return {IoResult::Outcome::Moved, 0, 0};
        return Step(recv(fd_, buffer, length, 0), true);
    }
    [[nodiscard]] bool WaitWritable(std::int64_t timeoutMs) override { return WaitFor(fd_, POLLOUT, timeoutMs) != 0; }
    [[nodiscard]] bool WaitReadable(std::int64_t timeoutMs) override { return WaitFor(fd_, POLLIN, timeoutMs) != 0; }
    [[nodiscard]] std::optional<std::size_t> Unacknowledged() override { return SendQueue(SIOCOUTQ); }
    [[nodiscard]] std::optional<std::size_t> NotSent() override { return SendQueue(SIOCOUTQNSD); }
    [[nodiscard]] std::optional<std::uint64_t> Acknowledged() override
    {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
            || size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
            return std::nullopt;
        // The count holds the connection's SYN, which is no byte of the stream.
        return info.tcpi_bytes_acked > 0 ? info.tcpi_bytes_acked - 1 : 0;
    }
    [[nodiscard]] std::uint16_t LocalPort() const override
    {
        sockaddr_in self{};
        socklen_t size = sizeof self;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &size) != 0 || self.sin_family != AF_INET)
            return 0;
        return ntohs(self.sin_port);
    }

private:
    // The send queue's count that `request` asks for. A reset empties the
    // queue: the error, which poll reports without clearing it, is looked
    // at after the count.
    [[nodiscard]] std::optional<std::size_t> SendQueue(unsigned long request) const
    {
        int queued = 0;
        if (ioctl(fd_, request, &queued) != 0 || queued < 0)
            return std::nullopt;
        pollfd p{fd_, 0, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0)
            return std::nullopt;
        return static_cast<std::size_t>(queued);
    }

    int fd_;
};

class SystemTcpConnector final : public Connector {
public:
    [[nodiscard]] ConnectResult Connect(std::uint32_t address, std::uint16_t port, std::int64_t limitMs) override
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {nullptr, errno, true};
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);

        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        peer.sin_addr.s_addr = address;
        int error = 0;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
            error = errno;
            if (error == EINPROGRESS || error == EINTR) {
                if (WaitFor(fd, POLLOUT, limitMs) == 0) {
                    error = ETIMEDOUT;
                } else {
                    // Writable also when refused: the outcome is in SO_ERROR.
                    socklen_t size = sizeof error;
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                        error = errno;
                }
            }
        }
        if (error != 0) {
            (void)close(fd);  // result dropped: the connect's error is the answer
            return {nullptr, error, false};
        }
        // A printer's status query and the cut after the last rows are small
        // writes: with Nagle's algorithm on, each waits for the acknowledgement
        // of the write before it, which the printer delays by up to 40 ms.
        // Result not checked, as for the other options.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return {std::make_unique<TcpStream>(fd), 0, false};
    }
};

}  // namespace

Connector& SystemConnector()
{
    // Built in static storage and never destroyed: the raster thread of a
    // library being unloaded may still connect after the other static
    // objects are gone, and no heap object is left to report as a leak.
    alignas(SystemTcpConnector) static unsigned char storage[sizeof(SystemTcpConnector)];
    static SystemTcpConnector* const connector = new (storage) SystemTcpConnector;
    return *connector;
}

}  // namespace platform::net
