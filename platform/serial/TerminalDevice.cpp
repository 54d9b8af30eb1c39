// The system opener and the terminal device it returns.
#include <new>
#include "platform/serial/SerialDevice.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace platform::serial {

namespace {

[[nodiscard]] std::int64_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the events on fd; timeoutMs < 0 waits without limit.
[[nodiscard]] bool WaitFor(int fd, short events, std::int64_t timeoutMs)
{
    pollfd p{fd, events, 0};
    const std::int64_t deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const std::int64_t left = deadline - NowMs();
            wait = left <= 0 ? 0 : static_cast<int>(left > 1000000 ? 1000000 : left);
        }
        const int r = poll(&p, 1, wait);
        if (r > 0)
            return (p.revents & events) != 0;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

class TerminalDevice final : public Device {
public:
    TerminalDevice(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    ~TerminalDevice() override
    {
        (void)tcsetattr(fd_, TCSANOW, &saved_);  // result dropped: a port ended with its object has no one to tell
        (void)ioctl(fd_, TIOCNXCL);  // result dropped: as above
        (void)close(fd_);  // result dropped: also releases the flock
    }

    [[nodiscard]] bool Configure(const LineSettings& settings) override
    {
        const termios raw = RawSettings(saved_, settings);
        const bool applied = tcsetattr(fd_, TCSANOW, &raw) == 0;
        int lines = TIOCM_DTR;
        if (settings.flowControl != 2)
            lines |= TIOCM_RTS;
        ioctl(fd_, TIOCMBIC, &lines);  // a pseudo-terminal has no modem lines
        return applied;
    }

    [[nodiscard]] std::size_t Write(const void* data, std::size_t length, std::int64_t limitMs) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        const std::int64_t deadline = NowMs() + (limitMs < 0 ? 0 : limitMs);
        std::size_t sent = 0;
        while (sent < length) {
            const ssize_t n = write(fd_, bytes + sent, length - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                break;  // hung up or failed
            std::int64_t wait = -1;
            if (limitMs >= 0) {
                wait = deadline - NowMs();
                if (wait <= 0)
                    break;
            }
            if (!WaitFor(fd_, POLLOUT, wait))
                break;
        }
        return sent;
    }

    [[nodiscard]] std::size_t Read(void* buffer, std::size_t length) override
    {
        for (;;) {
            const ssize_t n = read(fd_, buffer, length);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                return 0;
        }
    }

    [[nodiscard]] std::size_t Pending() override
    {
        int count = 0;
        if (ioctl(fd_, FIONREAD, &count) != 0 || count < 0)
            return 0;
        return static_cast<std::size_t>(count);
    }

    [[nodiscard]] std::size_t Queued() override
    {
        int count = 0;
        if (ioctl(fd_, TIOCOUTQ, &count) != 0 || count < 0)
            return 0;
        return static_cast<std::size_t>(count);
    }

    [[nodiscard]] bool WaitReadable(std::int64_t timeoutMs) override
    {
        return WaitFor(fd_, POLLIN, timeoutMs < 0 ? 0 : timeoutMs);
    }

    [[nodiscard]] bool WaitWritable(std::int64_t timeoutMs) override
    {
        pollfd p{fd_, POLLOUT, 0};
        for (;;) {
            const std::int64_t wait = timeoutMs < 0 ? 0 : timeoutMs > 1000000 ? 1000000 : timeoutMs;
            const int r = poll(&p, 1, static_cast<int>(wait));
            if (r >= 0)
                return r > 0;
            if (errno != EINTR)
                return false;
        }
    }

    [[nodiscard]] bool HungUp() override
    {
        // Hang-ups and errors are reported whatever events are asked for.
        pollfd p{fd_, 0, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    [[nodiscard]] ModemLines Modem() override
    {
        int lines = 0;
        if (ioctl(fd_, TIOCMGET, &lines) != 0)
            return {};
        return {(lines & TIOCM_DSR) != 0, (lines & TIOCM_CTS) != 0};
    }

private:
    int fd_;
    termios saved_;
};

class SystemDeviceOpener final : public Opener {
public:
    [[nodiscard]] std::unique_ptr<Device> Open(const std::string& path) override
    {
        struct stat info {};
        if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
            return nullptr;
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        termios saved{};
        // The path may have changed between the two looks: check what was opened.
        if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || tcgetattr(fd, &saved) != 0
            || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            (void)close(fd);  // result dropped: refused before any byte went through it
            return nullptr;
        }
        ioctl(fd, TIOCEXCL);
        return std::make_unique<TerminalDevice>(fd, saved);
    }
};

}  // namespace

Opener& SystemOpener()
{
    // Built in static storage and never destroyed: the raster thread of a
    // library being unloaded may still open a port after the other static
    // objects are gone, and no heap object is left to report as a leak.
    alignas(SystemDeviceOpener) static unsigned char storage[sizeof(SystemDeviceOpener)];
    static SystemDeviceOpener* const opener = new (storage) SystemDeviceOpener;
    return *opener;
}

}  // namespace platform::serial
