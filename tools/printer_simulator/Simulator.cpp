/*
 * Connects the fake printer's receive hook to a RasterPage and writes each page it ends as a BMP
 * file. Received runs on the printer's thread under mutex_, restarting the decoder when the
 * connection number changes and writing every finished page at once. Finish sets stopping_ under
 * the lock, releases it while the printer is destroyed, then takes it again to write the page
 * still in progress. Every counter and the file list are read under the same mutex, and Write
 * notifies written_ so that WaitForPages wakes.
 */
#include "tools/printer_simulator/Simulator.hpp"

#include "tools/printer_simulator/BmpFile.hpp"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace printer_sim {

Simulator::Simulator(const SimulatorSettings& settings, Report report)
    : settings_(settings), pattern_(settings.outputPattern), report_(std::move(report)),
      page_(settings.paperWidth)
{
    using fake_printer::FakePrinter;
    using fake_printer::Replies;
    fake_printer::Behaviour behaviour;
    behaviour.bytesPerSecond = settings_.bytesPerSecond;
    if (settings_.line == SimulatorSettings::Line::Loopback) {
        printer_ = FakePrinter::OnLoopback(Replies::VX693(), behaviour, settings_.port);
        port_ = printer_->Port();
    } else {
        if (settings_.comNumber < 1)
            throw std::invalid_argument("the serial line number must be 1 or more");
        printer_ = FakePrinter::OnPseudoTerminal(settings_.comFolder, settings_.comNumber,
                                                 Replies::VX693(), behaviour);
        linkPath_ = printer_->LinkPath();
        terminalPath_ = printer_->TerminalPath();
    }
    printer_->SetReceiveHook(
        [this](int connection, std::string_view bytes) { Received(connection, bytes); });
}

Simulator::~Simulator()
{
    Finish();
}

std::string Simulator::Where() const
{
    return linkPath_.empty() ? "127.0.0.1:" + std::to_string(port_) : linkPath_;
}

void Simulator::Received(int connection, std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    // connection_ starts at 0, so the first connection is taken without a Restart; a later,
    // different number drops any half-read command but keeps the page.
    if (connection != connection_) {
        if (connection_ != 0)
            page_.Restart();
        connection_ = connection;
    }
    page_.Feed(bytes);
    for (const PageImage& page : page_.TakeFinished())
        Write(page);
    // The bytes live on in the page only. While Finish takes the printer
    // down it is not touched any more, but what it has read still prints:
    // a host that had its answer has sent everything before it.
    if (!stopping_)
        printer_->ClearReceived();
}

void Simulator::Write(const PageImage& page)
{
    // The number is given out before writing, so a failed page still uses it up: if page 2 cannot
    // be written, the next page is named with 3.
    const std::string path = pattern_.For(++pages_);
    try {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder);
        WriteBmp(page, settings_.dotsPerInch, path);
        files_.push_back(path);
        if (report_)
            report_("page " + std::to_string(pages_) + ": " + path + " (" + std::to_string(page.width)
                    + " x " + std::to_string(page.height) + " dots)");
    } catch (const std::filesystem::filesystem_error& e) {
        // A failed page is counted and reported, and decoding goes on with the next page.
        ++writeErrors_;
        if (report_)
            report_("cannot write " + path + ": " + e.code().message());
    } catch (const std::runtime_error& e) {
        ++writeErrors_;
        if (report_)
            report_(e.what());
    }
    // Notified on failure too, because WaitForPages counts numbers given out, not files written.
    written_.notify_all();
}

void Simulator::Finish()
{
    {
        std::lock_guard lock(mutex_);
        // A second Finish, such as the destructor's after an explicit call, returns here.
        if (stopping_)
            return;
        stopping_ = true;
    }
    // The lock is released first: Received takes mutex_, so holding it while the printer's thread
    // is joined could block both for good.
    printer_.reset();  // joins the printer's thread, which may still call Received
    std::lock_guard lock(mutex_);
    if (page_.UnfinishedRows() > 0)
        Write(page_.TakeUnfinished());
}

int Simulator::Pages() const
{
    std::lock_guard lock(mutex_);
    return pages_;
}

int Simulator::WriteErrors() const
{
    std::lock_guard lock(mutex_);
    return writeErrors_;
}

std::vector<std::string> Simulator::Files() const
{
    std::lock_guard lock(mutex_);
    return files_;
}

bool Simulator::WaitForPages(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so enough pages already ended return true at once.
    return written_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return pages_ >= count; });
}

}  // namespace printer_sim
