/*
 * Tests the network layer: ParseDottedIPv4 and ParsePort against tables of accepted and refused
 * text, and SystemConnector against real sockets on 127.0.0.1. Listener binds a port chosen by the
 * system and reports it, so each connect test has a live address to reach or, once closed, a
 * refused one. The stream test walks the IoResult outcomes in the order a connection meets them:
 * WouldBlock, Moved, PeerClosed, then Failed. SocketsConnectedTo scans /proc/self/fd to find the
 * descriptor the stream does not expose, so its TCP_NODELAY option can be read.
 */
#include "platform/net/Address.hpp"
#include "platform/net/TcpStream.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform::net {
namespace {

// One table row: the input text, and the text inet_ntoa must print for the parsed address, or null
// when parsing must fail.
struct AddressCase {
    const char* text;
    const char* dotted;  // null: refused
};

// The accepted rows include leading zeros and both extremes. The refused rows cover a part above
// 255, too few or too many parts, hex, a four-digit part, surrounding spaces, a name, empty text
// and an empty part.
const AddressCase kAddresses[] = {
    {"192.168.0.20", "192.168.0.20"},
    {"192.168.000.020", "192.168.0.20"},  // leading zeros are decimal, not octal
    {"0.0.0.0", "0.0.0.0"},
    {"255.255.255.255", "255.255.255.255"},
    {"127.0.0.1", "127.0.0.1"},
    {"256.0.0.1", nullptr},
    {"1.2.3", nullptr},
    {"1.2.3.4.5", nullptr},
    {"127.1", nullptr},            // no short forms
    {"0x7f.0.0.1", nullptr},
    {"1.2.3.0004", nullptr},
    {" 1.2.3.4", nullptr},
    {"1.2.3.4 ", nullptr},
    {"printer.local", nullptr},
    {"", nullptr},
    {"1..3.4", nullptr},
};

TEST(ParseDottedIPv4, Table)
{
    for (const AddressCase& c : kAddresses) {
        const auto parsed = ParseDottedIPv4(c.text);
        if (c.dotted == nullptr) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        in_addr a{*parsed};
        EXPECT_STREQ(inet_ntoa(a), c.dotted) << c.text;
    }
}

TEST(ParsePort, ReadsAsAtoiWithinRange)
{
    // The cases follow atoi: a leading space and '+' are accepted, and trailing junk is ignored
    // ("9100abc" gives 9100). Empty or non-numeric text gives 0. A value of -1 marks an expected
    // refusal, for results outside 0 to 65535 such as "65536", "-1" and a number too large for
    // int.
    const std::pair<const char*, int> cases[] = {
        {"9100", 9100}, {"", 0},        {"x", 0},          {" 80", 80},
        {"+81", 81},    {"9100abc", 9100}, {"65535", 65535}, {"65536", -1},
        {"-1", -1},     {"-0", 0},      {"99999999999", -1},
    };
    for (auto [text, value] : cases) {
        const auto port = ParsePort(text);
        // value_or(1) makes an unexpected refusal fail even where 0 is expected, since no row
        // expects 1.
        if (value < 0)
            EXPECT_FALSE(port) << text;
        else
            EXPECT_EQ(port.value_or(1), value) << text;
    }
}

std::uint32_t Loopback()
{
    return htonl(INADDR_LOOPBACK);
}

// Port 0 lets the system pick a free port; getsockname then reads the chosen one back into port.
// The backlog of 4 lets a connect complete before any accept.
int Listener(std::uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = Loopback();
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

TEST(SystemConnector, RefusedConnectIsAFailureNotAConnection)
{
    std::uint16_t port = 0;
    // Binding and then closing gives a port that was just free, so a connect there is refused at
    // once instead of waiting out the 1000 timeout.
    close(Listener(port));  // nobody listens there any more
    const ConnectResult r = SystemConnector().Connect(Loopback(), port, 1000);
    EXPECT_EQ(r.stream, nullptr);
    EXPECT_EQ(r.error, ECONNREFUSED);
    EXPECT_FALSE(r.socketFailed);
}

TEST(SystemConnector, StreamMovesBytesAndSeesThePeerGo)
{
    // With SIGPIPE at its default action, a send into the closed connection would end the process
    // unless the stream keeps the signal from being raised; the test living on shows it does.
    std::signal(SIGPIPE, SIG_DFL);
    std::uint16_t port = 0;
    const int listener = Listener(port);
    ConnectResult r = SystemConnector().Connect(Loopback(), port, 5000);
    ASSERT_NE(r.stream, nullptr);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    char buffer[8];
    // Nothing has been written yet, so WouldBlock here shows that Receive does not block.
    EXPECT_EQ(r.stream->Receive(buffer, 8).outcome, IoResult::Outcome::WouldBlock);
    EXPECT_EQ(r.stream->Send("ping", 4).count, 4u);
    EXPECT_EQ(read(peer, buffer, 8), 4);
    EXPECT_EQ(write(peer, "pong", 4), 4);
    EXPECT_TRUE(r.stream->WaitReadable(5000));
    const IoResult got = r.stream->Receive(buffer, 8);
    EXPECT_EQ(got.outcome, IoResult::Outcome::Moved);
    EXPECT_EQ(got.count, 4u);

    close(peer);
    // After the peer closes, end of stream makes the socket readable, and Receive must report
    // PeerClosed rather than a count of zero.
    EXPECT_TRUE(r.stream->WaitReadable(5000));
    EXPECT_EQ(r.stream->Receive(buffer, 8).outcome, IoResult::Outcome::PeerClosed);
    // Sending into the closed connection fails (EPIPE or ECONNRESET), and
    // the process lives on.
    IoResult sent{IoResult::Outcome::Moved, 0, 0};
    // The first sends after the close may still be accepted locally, and only a later one fails
    // once the peer has reset the connection. The loop therefore tries up to 100 times, 1 ms
    // apart.
    for (int i = 0; i < 100 && sent.outcome != IoResult::Outcome::Failed; ++i) {
        sent = r.stream->Send("more", 4);
        usleep(1000);
    }
    EXPECT_EQ(sent.outcome, IoResult::Outcome::Failed);
    EXPECT_TRUE(sent.error == EPIPE || sent.error == ECONNRESET) << sent.error;
    close(listener);
}

// The descriptors of this process whose peer is 127.0.0.1:port: the stream
// hides its own, so the test finds it among them all.
std::vector<int> SocketsConnectedTo(std::uint16_t port)
{
    std::vector<int> found;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return found;
    while (const dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        // Skips "." and ".." and the directory stream's own descriptor, which also appears in the
        // listing.
        if (entry->d_name[0] == '.' || fd == dirfd(fds))
            continue;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        // getpeername fails on anything that is not a connected socket, so only connected IPv4
        // sockets whose peer is the loopback port pass.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET
            && peer.sin_addr.s_addr == Loopback() && ntohs(peer.sin_port) == port)
            found.push_back(fd);
    }
    closedir(fds);
    return found;
}

TEST(SystemConnector, ConnectedSocketSendsSmallWritesAtOnce)
{
    std::uint16_t port = 0;
    const int listener = Listener(port);
    ConnectResult r = SystemConnector().Connect(Loopback(), port, 1000);
    ASSERT_NE(r.stream, nullptr);
    // The listener has no peer, and the pending connection was never accepted, so the stream's
    // socket is the only descriptor whose peer is this port.
    const std::vector<int> sockets = SocketsConnectedTo(port);
    ASSERT_EQ(sockets.size(), 1u);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(sockets[0], IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    // A nonzero TCP_NODELAY turns off Nagle's algorithm, so a small write goes out without waiting
    // for earlier data to be acknowledged.
    EXPECT_NE(noDelay, 0);
    close(listener);
}

}  // namespace
}  // namespace platform::net
