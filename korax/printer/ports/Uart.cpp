#include "korax/printer/ports/Uart.hpp"

#include "korax/printer/ports/PortName.hpp"
#include "platform/serial/ComPortPath.hpp"
#include "platform/serial/SerialDevice.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace UART {

namespace {

constexpr int kLowestPort = 1;
constexpr int kHighestPort = 99;

[[nodiscard]] bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A write without a limit waits this long, which no printer outlasts.
constexpr std::int64_t kNoLimitMs = std::numeric_limits<std::int32_t>::max();

}  // namespace

UART::UART() : UART(platform::serial::SystemOpener()) {}

UART::UART(platform::serial::Opener& opener) : opener_(opener) {}

UART::~UART()
{
    (void)Close();  // result dropped: a destructor has no one to tell; the descriptor goes either way
}

bool UART::OpenByName(const char* name)
{
    if (name == nullptr)
        return Open();
    const std::string_view text(name);
    if (IsDevicePath(name)) {
        devicePath = text;
        return OpenPath(name);
    }
    const std::string word(text.begin(), std::find_if(text.begin(), text.end(), IsBlank));
    devicePath.clear();
    portNumber = PortNameToNumber(word.c_str());
    return Open();
}

bool UART::Open()
{
    if (!devicePath.empty())
        return OpenPath(devicePath.c_str());
    if (portNumber < kLowestPort || portNumber > kHighestPort)
        return false;
    return OpenPath(platform::serial::ComPortPath(portNumber).c_str());
}

bool UART::OpenPath(const char* path)
{
    (void)Close();  // result dropped: it answers true
    device_ = opener_.Open(path);
    if (!device_)
        return false;
    if (lost_ || openedPath_ != path) {
        NewLink();
        openedPath_ = path;
        lost_ = false;
    }
    NewOpen();
    SetLine(openedPath_);
    // result dropped: as on the original line, a setting the device refuses is not an error:
    // the port is open with what the device accepted.
    (void)device_->Configure({baudRate, dataBits, stopBits, parity, flowControl});
    return true;
}

bool UART::Close()
{
    device_.reset();
    SetLine({});
    return true;
}

std::int64_t UART::WriteLimitMs(unsigned length) const
{
    const std::int64_t multiplier = std::max<std::int64_t>(timeouts.writeMultiplier, 0);
    const std::int64_t constant = std::max<std::int64_t>(timeouts.writeConstant, 0);
    if (multiplier == 0 && constant == 0)
        return -1;
    return multiplier * length + constant;
}

void UART::CheckDevice()
{
    if (device_ && device_->HungUp()) {
        device_.reset();
        SetLine({});
        lost_ = true;
    }
}

unsigned UART::Send(const void* data, unsigned length, std::int64_t limitMs)
{
    if (!device_ || length == 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::int64_t start = Time().Now();
    unsigned sent = 0;
    for (;;) {
        const auto n = static_cast<unsigned>(device_->Write(bytes + sent, length - sent, 0));
        Time().Wrote(Line(), n);
        sent += n;
        if (sent == length || device_->HungUp())
            break;
        const std::int64_t left = limitMs - (Time().Now() - start);
        if (left <= 0 || !Time().AwaitDevice(Line(), false, left, [this](std::int64_t ms) { return device_->WaitWritable(ms); })) {
            // The look after the wait: room may have come as it ended.
            if (Time().Now() - start >= limitMs)
                break;
        }
    }
    if (sent < length)
        CheckDevice();
    return sent;
}

unsigned UART::Write(const void* data, unsigned length)
{
    const std::int64_t limit = WriteLimitMs(length);
    return Send(data, length, limit < 0 ? kNoLimitMs : limit);
}

unsigned UART::WriteSome(const void* data, unsigned length, std::int64_t limitMs)
{
    return Send(data, length, std::max<std::int64_t>(limitMs, 0));
}

std::size_t UART::Unsent()
{
    CheckDevice();
    return device_ ? device_->Queued() : 0;
}

unsigned UART::Read(void* buffer, unsigned length)
{
    if (!device_ || length == 0)
        return 0;
    if (device_->Pending() == 0) {
        CheckDevice();
        return 0;
    }
    const auto got = static_cast<unsigned>(device_->Read(buffer, length));
    Time().Read(Line(), got);
    return got;
}

bool UART::IsClosed()
{
    return !device_;
}

ModemStatus& UART::GetModemStatus(ModemStatus& out)
{
    out = ModemStatus{};
    if (device_) {
        const platform::serial::ModemLines lines = device_->Modem();
        out.dsr = lines.dsr ? 1 : 0;
        out.cts = lines.cts ? 1 : 0;
    }
    return out;
}

bool UART::SetTimeouts(const Timeouts& t)
{
    // The time-outs are read by every write, so an open port uses them at once.
    timeouts = t;
    return true;
}

void UART::WaitForInput(std::int64_t remainingMs)
{
    if (device_)
        // result dropped: readAll reads what came.
        (void)Time().AwaitDevice(Line(), true, remainingMs, [this](std::int64_t ms) { return device_->WaitReadable(ms); });
}

}  // namespace UART
