#include "korax/printer/ports/Socket.hpp"

#include "korax/base/EntradaLog.hpp"
#include "korax/base/TextoLog.hpp"
#include "platform/net/Address.hpp"
#include "platform/net/TcpStream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// UTF-8 texts of the two failure records.
constexpr const char* kCreateFailed = "Falha na cria\xC3\xA7\xC3\xA3o do socket TCP/IP: ";
constexpr const char* kOpenFailed = "Falha na abertura do socket TCP/IP: ";

// The library log: a system-error record of the message and the error.
void ReportToLog(const std::string& message, int error)
{
    const int saved = errno;
    errno = error;
    RegistrarErroSistema(message);
    errno = saved;
}

}  // namespace

Socket::Socket(const char* address) : Socket(address, platform::net::SystemConnector()) {}

Socket::Socket(const char* address, platform::net::Connector& connector)
    : connector_(connector), reporter_(ReportToLog)
{
    if (address != nullptr)
        SetAddress(address);
}

Socket::~Socket()
{
    (void)Close();  // result dropped: a destructor has no one to tell; the descriptor goes either way
}

void Socket::SetReporter(Reporter reporter)
{
    reporter_ = reporter ? std::move(reporter) : Reporter(ReportToLog);
}

void Socket::SetAddress(const char* text)
{
    if (text == nullptr)
        return;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) {
        host_ = text;
        return;
    }
    host_.assign(text, colon);
    port_ = colon + 1;
}

std::string Socket::GetAddress() const
{
    return host_ + ":" + port_;
}

bool Socket::OpenByName(const char* text)
{
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    (void)Close();
    continues_ = false;  // perhaps another printer
    SetAddress(text);
    return Open();
}

void Socket::Report(const char* prefix, int error) const
{
    // The address comes from the settings: no raw control byte reaches the log.
    reporter_(prefix + TextoEscapado(host_) + ":" + TextoEscapado(port_) + " (erro: " + std::to_string(error) + ").",
              error);
}

bool Socket::Open()
{
    if (stream_)
        return true;
    if (suspended_)
        return false;
    const auto address = host_.size() <= kHostLength ? platform::net::ParseDottedIPv4(host_)
                                                     : std::nullopt;
    const auto port = port_.size() <= kPortLength ? platform::net::ParsePort(port_) : std::nullopt;
    if (!address || !port) {
        Report(kOpenFailed, EINVAL);
        return false;
    }
    platform::net::ConnectResult result = connector_.Connect(*address, *port, connectLimitMs_);
    if (!result.stream) {
        Report(result.socketFailed ? kCreateFailed : kOpenFailed, result.error);
        return false;
    }
    stream_ = std::move(result.stream);
    sent_ = 0;
    if (!continues_)
        NewLink();
    continues_ = false;
    NewOpen();
    // Each connection is a line of its own: a host port of its own at the
    // printer's address, its port as the number connected to (a port text
    // with leading zeros names the same line as the peer does).
    SetLine(host_ + ":" + std::to_string(*port) + "<" + std::to_string(stream_->LocalPort()));
    return true;
}

bool Socket::Close()
{
    if (!stream_)
        return true;
    // Bytes left unread would make the close a reset.
    using Outcome = platform::net::IoResult::Outcome;
    bool intact = true;
    for (char buffer[256];;) {
        const platform::net::IoResult step = stream_->Receive(buffer, sizeof buffer);
        if (step.outcome == Outcome::Moved && step.count > 0) {
            Time().Read(Line(), step.count);
            continue;
        }
        intact = step.outcome == Outcome::WouldBlock;  // else the peer has gone
        break;
    }
    // Only bytes the printer acknowledged are surely its own: of any others
    // it may throw away what it has not read.
    const std::optional<std::size_t> unacknowledged = intact ? stream_->Unacknowledged() : std::nullopt;
    if (!unacknowledged) {
        Lose();
        return true;
    }
    if (*unacknowledged > 0) {
        Lost(unacknowledged);
        return true;
    }
    stream_.reset();
    SetLine({});
    continues_ = true;
    return true;
}

void Socket::Lose()
{
    std::optional<std::size_t> unsent;
    if (const std::optional<std::uint64_t> acknowledged = stream_ ? stream_->Acknowledged() : std::nullopt)
        unsent = static_cast<std::size_t>(sent_ - std::min(*acknowledged, sent_));
    Lost(unsent);
}

void Socket::Lost(std::optional<std::size_t> unsent)
{
    if (stream_) {
        lostLink_ = Link();
        lostUnsent_ = unsent;
    }
    stream_.reset();
    SetLine({});
    continues_ = false;
}

std::optional<std::size_t> Socket::UnsentWhenLost(std::uint64_t link) const
{
    return link != 0 && link == lostLink_ ? lostUnsent_ : std::nullopt;
}

unsigned Socket::Send(const void* data, unsigned length, std::int64_t limitMs, bool fromProgress)
{
    using Outcome = platform::net::IoResult::Outcome;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    unsigned sent = 0;
    std::int64_t since = Time().Now();
    while (stream_ && sent < length) {
        const platform::net::IoResult step = stream_->Send(bytes + sent, length - sent);
        if (step.outcome == Outcome::Moved && step.count > 0) {
            sent += static_cast<unsigned>(step.count);
            sent_ += step.count;
            Time().Wrote(Line(), step.count);
            if (fromProgress)
                since = Time().Now();
            continue;
        }
        if (step.outcome == Outcome::Failed || step.outcome == Outcome::PeerClosed) {
            Lose();  // the peer is gone: the next use connects again
            break;
        }
        const std::int64_t left = limitMs - (Time().Now() - since);
        if (left <= 0)
            break;
        // result dropped: the loop tries again and counts what went.
        (void)Time().AwaitDevice(Line(), false, left, [this](std::int64_t ms) { return stream_->WaitWritable(ms); });
    }
    return sent;
}

unsigned Socket::Write(const void* data, unsigned length)
{
    return Send(data, length, sendStallLimitMs_, true);
}

unsigned Socket::WriteSome(const void* data, unsigned length, std::int64_t limitMs)
{
    return Send(data, length, limitMs, false);
}

std::size_t Socket::Unsent()
{
    return SendQueue(&platform::net::Stream::Unacknowledged);
}

std::size_t Socket::Held()
{
    return SendQueue(&platform::net::Stream::NotSent);
}

std::size_t Socket::SendQueue(std::optional<std::size_t> (platform::net::Stream::*count)())
{
    if (!stream_)
        return 0;
    const std::optional<std::size_t> queued = (*stream_.*count)();
    if (!queued)
        Lose();  // reset: the queue is lost
    return queued.value_or(0);
}

unsigned Socket::Read(void* buffer, unsigned length)
{
    using Outcome = platform::net::IoResult::Outcome;
    if (!stream_ || length == 0)
        return 0;
    const platform::net::IoResult step = stream_->Receive(buffer, length);
    if (step.outcome == Outcome::Moved) {
        Time().Read(Line(), step.count);
        return static_cast<unsigned>(step.count);
    }
    if (step.outcome != Outcome::WouldBlock)
        Lose();  // ended or reset by the peer
    return 0;
}

bool Socket::IsClosed()
{
    return !stream_;
}

UART::ModemStatus& Socket::GetModemStatus(UART::ModemStatus& out)
{
    out = UART::ModemStatus{};
    return out;
}

int Socket::GetType()
{
    return UART::kTypeNetwork;
}

void Socket::Suspend()
{
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    (void)Close();
    continues_ = false;  // a printer given up on
    suspended_ = true;
}

void Socket::Resume()
{
    suspended_ = false;
}

void Socket::WaitForInput(std::int64_t remainingMs)
{
    if (stream_)
        // result dropped: readAll reads what came.
        (void)Time().AwaitDevice(Line(), true, remainingMs, [this](std::int64_t ms) { return stream_->WaitReadable(ms); });
}
