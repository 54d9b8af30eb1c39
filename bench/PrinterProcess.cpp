/*
 * Runs a fake printer in a forked child and talks to it over two pipes. The child first writes its
 * port, then one raw CutSeen record per finished page, on the events pipe. The parent writes each
 * new line rate as a raw uint32 on the control pipe. The constructor needs the port within five
 * seconds, or it stops the child and throws. Closing the control pipe ends the child's read loop
 * so it exits, and Stop then reaps it.
 */
#include "bench/PrinterProcess.hpp"
#include "bench/Measures.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "tools/fake_printer/FakePrinter.hpp"
#include "tools/printer_simulator/RasterPage.hpp"

namespace kx_bench {

namespace {

// Loops because write may take fewer bytes than asked; a zero or negative return gives false,
// possibly after part of the data went out.
bool WriteWhole(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly size bytes within the time (timeoutMs < 0: without limit);
// false on time-out or end.
bool ReadWhole(int fd, void* data, std::size_t size, int timeoutMs)
{
    auto* p = static_cast<char*>(data);
    // With a negative timeoutMs this deadline lies in the past, but it is only checked when
    // timeoutMs >= 0, so poll then waits without limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd pfd{fd, POLLIN, 0};
        // The deadline is rechecked before each poll, so data arriving in pieces cannot stretch
        // the wait: after 4,990 of 5,000 ms, 10 ms are left.
        if (timeoutMs >= 0 && left.count() <= 0)
            return false;
        if (poll(&pfd, 1, timeoutMs < 0 ? -1 : static_cast<int>(left.count())) <= 0)
            return false;
        // A return of 0 means every write end is closed; this is how the child sees the parent
        // close the control pipe.
        const ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

fake_printer::Replies RepliesOf(PrinterModel model)
{
    switch (model) {
    case PrinterModel::VX478: return fake_printer::Replies::VX478();
    case PrinterModel::VX462: return fake_printer::Replies::VX462();
    // VX693 falls through to the final return.
    case PrinterModel::VX693: break;
    }
    return fake_printer::Replies::VX693();
}

// The child: serves until the parent closes the control pipe.
[[noreturn]] void Serve(PrinterModel model, PrinterLine line, std::uint32_t rate, const std::string& comFolder,
                        int events, int control)
{
    int exitCode = 0;
    try {
        fake_printer::Behaviour behaviour;
        behaviour.bytesPerSecond = rate;
        std::unique_ptr<fake_printer::FakePrinter> printer =
            line == PrinterLine::Loopback
                ? fake_printer::FakePrinter::OnLoopback(RepliesOf(model), behaviour)
                : fake_printer::FakePrinter::OnPseudoTerminal(comFolder, 3, RepliesOf(model), behaviour);
        printer_sim::RasterPage page;
        std::uint64_t total = 0;
        std::int64_t previousPiece = 0;
        std::int64_t firstByte = 0;  // of the receipt in progress; 0 before its first piece
        std::atomic<std::uint32_t> lineRate{rate};
        printer->SetReceiveHook([&](int, std::string_view bytes) {
            const std::int64_t now = NowNs();
            // Backdates the first piece by its time on a paced line: 96 bytes at 9,600 B/s give 96
            // * 1e9 / 9600 = 10,000,000 ns, so 10 ms before arrival; at rate 0 it is the arrival
            // itself.
            if (firstByte == 0) {
                const std::uint32_t r = lineRate.load();
                const double onLine = r == 0 ? 0 : static_cast<double>(bytes.size()) * 1e9 / r;
                firstByte = now - static_cast<std::int64_t>(onLine);
            }
            total += bytes.size();
            page.Feed(bytes);
            // Each page finished by this piece gives one record; after the first, firstByte is 0,
            // so any later cut in the same piece reports firstByteNs 0.
            for (const auto& finished : page.TakeFinished()) {
                (void)finished;  // result dropped: each finished page is counted, not read
                const CutSeen cut{now, total, previousPiece, bytes.size(), firstByte};
                WriteWhole(events, &cut, sizeof cut);
                firstByte = 0;
            }
            previousPiece = now;
            printer->ClearReceived();  // keeps memory flat over many receipts
        });
        // The port is the first thing on the events pipe, read by the constructor before any cut
        // record.
        const std::int32_t port = printer->Port();
        WriteWhole(events, &port, sizeof port);
        // Each command is a new rate of the line.
        std::uint32_t newRate = 0;
        while (ReadWhole(control, &newRate, sizeof newRate, -1)) {
            behaviour.bytesPerSecond = newRate;
            lineRate.store(newRate);
            printer->SetBehaviour(behaviour);
        }
    } catch (const std::exception&) {
        exitCode = 1;
    }
    // _exit skips the exit handlers and static destructors the child inherited from the parent.
    _exit(exitCode);
}

}  // namespace

PrinterProcess::PrinterProcess(PrinterModel model, PrinterLine line, std::uint32_t bytesPerSecond,
                               const std::string& comFolder)
{
    int events[2], control[2];
    if (pipe2(events, O_CLOEXEC) != 0)
        throw std::runtime_error("printer process: pipe");
    if (pipe2(control, O_CLOEXEC) != 0) {
        close(events[0]);
        close(events[1]);
        throw std::runtime_error("printer process: pipe");
    }
    child_ = fork();
    // Each side closes the ends it does not use; without the parent closing control[0] and the
    // child closing control[1], closing control_ would never give the child end-of-file.
    if (child_ == 0) {
        close(events[0]);
        close(control[1]);
        Serve(model, line, bytesPerSecond, comFolder, events[1], control[0]);
    }
    close(events[1]);
    close(control[0]);
    events_ = events[0];
    control_ = control[1];
    std::int32_t port = 0;
    // When fork failed child_ is negative, and Stop only closes the pipes; otherwise Stop closes
    // control_ and waits for the child.
    if (child_ < 0 || !ReadWhole(events_, &port, sizeof port, 5000)) {
        Stop();
        throw std::runtime_error("printer process: the printer did not start");
    }
    port_ = port;
}

PrinterProcess::~PrinterProcess()
{
    Stop();
}

void PrinterProcess::Stop()
{
    if (control_ >= 0)
        close(control_);
    control_ = -1;
    if (child_ > 0) {
        int status = 0;
        // waitpid blocks until the child exits; SIGKILL is sent only when waitpid itself fails.
        if (waitpid(child_, &status, 0) < 0)
            kill(child_, SIGKILL);
    }
    child_ = -1;
    if (events_ >= 0)
        close(events_);
    events_ = -1;
}

bool PrinterProcess::SetRate(std::uint32_t bytesPerSecond)
{
    return control_ >= 0 && WriteWhole(control_, &bytesPerSecond, sizeof bytesPerSecond);
}

bool PrinterProcess::NextCut(CutSeen& cut, int timeoutMs)
{
    return ReadWhole(events_, &cut, sizeof cut, timeoutMs);
}

}  // namespace kx_bench
