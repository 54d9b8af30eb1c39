// EscPOS requests with replies (status, identification, the wait for the
// printer) and its port handling.

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "korax/printer/InOrderAnswers.hpp"
#include "korax/printer/escpos/EscPOS.hpp"
#include "korax/printer/image/Bitmap.hpp"

namespace EscPOSPrinter {
namespace {

using namespace Palvo::Printer::StatusFlag;

constexpr unsigned kMaxReply = 255;
// The most stale input read away before a request: far more than any reply,
// and a bound against a device that never stops sending.
constexpr std::size_t kMaxStaleBytes = 65536;
constexpr unsigned kPrimeBytes = 4096;
// DLE EOT 1 to 4 in one command.
constexpr char kStatusRequest[] = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04";

[[nodiscard]] bool Bit(std::uint8_t byte, int bit) { return (byte >> bit) & 1; }

// What a network printer may still have to read before it reaches a
// request: the request's time-out counts from its last progress, up to the
// frame's wait for a print more.
constexpr std::int64_t kTakingBytesMs = 10000;

// How long a serial line is read away after a request that went without its
// answer: its own time-out, but no longer than this (a wait for a print of
// many seconds would hold the next request as long). A later answer is still
// not taken for another request's unless it has that request's form.
constexpr std::int64_t kOwedLimitMs = 1000;

// A real-time status byte: bits 0 and 7 clear, bits 1 and 4 set.
[[nodiscard]] bool IsStatusByte(std::uint8_t b) { return (b & 0x93) == 0x12; }

// An identification: the header byte when the reply starts with it, then
// text, which has at least one byte that is no control byte (a real-time
// status answer is control bytes only), and at most a NUL at the end. What
// the text holds is the caller's to judge (the log shows its control bytes
// escaped).
[[nodiscard]] bool IsText(std::string_view reply, int header) {
    if (!reply.empty() && header >= 0 && static_cast<unsigned char>(reply.front()) == header) reply.remove_prefix(1);
    if (!reply.empty() && reply.back() == '\0') reply.remove_suffix(1);
    return std::any_of(reply.begin(), reply.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b != 0x7F;
    });
}

// The header byte a printer puts before its answer to GS I n; -1: none.
[[nodiscard]] int IdentificationHeader(int n) {
    switch (n) {
        case 49: return 0x20;
        case 50: return 0x02;
        case 51: return 0x01;
        case 65: case 66: case 67: case 68: return '_';
        default: return -1;
    }
}

}  // namespace

Status DecodeRealTimeStatus(const std::uint8_t reply[4]) {
    const std::uint8_t printer = reply[0], offline = reply[1], error = reply[2], paper = reply[3];
    int flags = 0;
    if (Bit(printer, 2)) flags |= kDrawerPin3High;
    if (Bit(printer, 3)) flags |= kOffline;
    if (Bit(offline, 2)) flags |= kCoverOpen;
    if (Bit(offline, 3)) flags |= kFeedButton;
    if (Bit(offline, 5)) flags |= kStoppedByPaperEnd;
    if (Bit(offline, 6)) flags |= kError;
    if (Bit(error, 3)) flags |= kCutterError;
    if (Bit(error, 5)) flags |= kUnrecoverableError;
    if (Bit(error, 6)) flags |= kAutoRecoverableError;
    if (Bit(paper, 2) || Bit(paper, 3)) flags |= kPaperNearEnd;
    if (Bit(paper, 5) || Bit(paper, 6)) flags |= kPaperEnd;
    return Status{flags, 0};
}

EscPOS::~EscPOS() {
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (ownPort) (void)ownPort->Close();
}

bool EscPOS::Transact(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                      unsigned maxReply, ReplyForm form, int header) {
    return Exchange(command, reply, timeoutMs, maxReply, ReplyEnd::kFirstPause, form, header);
}

bool EscPOS::TransactExact(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                           unsigned length, ReplyForm form) {
    return Exchange(command, reply, timeoutMs, length, ReplyEnd::kLimit, form, -1);
}

bool EscPOS::Exchange(const std::string& command, std::string& reply, std::int64_t timeoutMs,
                      unsigned maxReply, ReplyEnd end, ReplyForm form, int header) {
    UART::Base* device = port;
    if (!device) return false;
    const unsigned limit = std::min(maxReply, kMaxReply);
    const bool network = device->GetType() == UART::kTypeNetwork;

    char buffer[kMaxReply];
    // The answer an earlier request did not get in its time may still come:
    // on a serial line it is read away for the reply's time; a connection
    // that was ended for it is made again.
    const std::int64_t slice = readSlice > 0 ? readSlice : 1;
    if (std::exchange(owed_, false) && device == owedPort_ && device->Link() == owedLink_) {
        // Bounded in steps too, for a clock that would not move.
        std::int64_t left = owedUntil_ - Time().Now();
        for (std::int64_t step = left / slice; step >= 0 && left > 0 && !device->IsClosed(); --step) {
            // result dropped: a late reply, thrown away
            (void)Palvo::Printer::ReadAround(*device, inOrderAnswers, buffer, kMaxReply, std::min(left, slice));
            left = owedUntil_ - Time().Now();
        }
    }
    if (std::exchange(reconnect_, false) && device->IsClosed() && !device->Open()) return false;
    // Stale input is thrown away, all of it: the rest of a long answer to an
    // earlier request would be read as the answer to this one.
    const bool wasOpen = device->IsOpen();
    for (std::size_t stale = 0; stale < kMaxStaleBytes;) {
        const unsigned n = Palvo::Printer::ReadAround(*device, inOrderAnswers, buffer, kMaxReply, -1);
        if (n == 0) break;
        stale += n;
    }
    // A connection that the read found dropped is made again, so that this
    // request is the one that reconnects and is answered.
    if (wasOpen && device->IsClosed() && !device->Open()) return false;

    // What is held as the start of an owed answer came before this request:
    // if it is none, it is not this request's reply either.
    if (inOrderAnswers) inOrderAnswers->AgeHeld();
    if (device->Write(command.data(), static_cast<unsigned>(command.size())) < command.size()) return false;
    device->Flush();

    // Each step waits at most one slice, and the time-out bounds them all:
    // a step of a 1 ms slice takes about 2 ms on a millisecond clock. On a
    // network port the time-out counts from the printer's last progress
    // (what it still had to read before the request), up to kTakingBytesMs
    // more; the steps are bounded for a clock that would not move.
    const std::int64_t start = Time().Now();
    const std::int64_t rounds = (timeoutMs + (network ? kTakingBytesMs : 0)) / slice;
    std::int64_t from = start;
    std::size_t unsent = network ? device->Unsent() : 0;
    unsigned received = 0;
    bool malformed = false;
    for (std::int64_t step = 0; step <= rounds && received < limit && !malformed; ++step) {
        // The answers the output line is owed are not this request's.
        const unsigned n = Palvo::Printer::ReadAround(*device, inOrderAnswers, buffer + received, limit - received, slice);
        for (unsigned k = received; k < received + n; ++k)
            malformed = malformed || (form == ReplyForm::kStatus && !IsStatusByte(static_cast<std::uint8_t>(buffer[k])));
        received += n;
        if (device->IsClosed()) break;  // gone: nothing more comes
        // A reply of unknown length has ended at the first quiet slice.
        if (end == ReplyEnd::kFirstPause && received > 0 && n == 0) break;
        const std::int64_t now = Time().Now();
        if (network && received == 0) {
            const std::size_t queued = device->Unsent();
            if (queued < unsent) from = now;
            unsent = queued;
        }
        if (now - std::max(from, start) >= timeoutMs || now - start >= timeoutMs + kTakingBytesMs) break;
    }
    // The wait is over: bytes that began an owed answer and complete this
    // reply are its end (a status byte 'V' before the name "VX462").
    if (end == ReplyEnd::kLimit && !malformed && !device->IsClosed()) {
        const unsigned n = Palvo::Printer::HeldEndingReply(inOrderAnswers, buffer + received, received, limit);
        for (unsigned k = received; k < received + n; ++k)
            malformed = malformed || (form == ReplyForm::kStatus && !IsStatusByte(static_cast<std::uint8_t>(buffer[k])));
        received += n;
    }
    const bool whole = received > 0 && (end == ReplyEnd::kFirstPause || received == limit);
    const bool answered = whole && !malformed && (form != ReplyForm::kText || IsText(std::string_view(buffer, received), header));
    if (!answered) Unanswered(*device, timeoutMs);
    if (answered || form == ReplyForm::kAny)
        reply.assign(buffer, received);
    else
        reply.clear();
    return true;
}

void EscPOS::Unanswered(UART::Base& device, std::int64_t timeoutMs) {
    if (device.GetType() == UART::kTypeNetwork) {
        // In order (a FIN after what was written): the printer still gets
        // every byte, and its late answer goes with this connection.
        if (!device.IsClosed()) {
            // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
            (void)device.Close();
            reconnect_ = true;
        }
        return;
    }
    owed_ = true;
    owedPort_ = &device;
    owedLink_ = device.Link();
    owedUntil_ = Time().Now() + std::min<std::int64_t>(timeoutMs, kOwedLimitMs);
}

bool EscPOS::ReadStatus(Status& out) {
    // No static object: the raster thread of a library being unloaded may
    // still ask after function-local statics are gone.
    const std::string request(kStatusRequest, sizeof kStatusRequest - 1);
    std::string reply;
    // Four replies of one byte each, which a printer may send apart (a
    // network printer's Nagle delay puts tens of milliseconds between them).
    if (!TransactExact(request, reply, statusTimeout, 4, ReplyForm::kStatus) || reply.size() != 4) return false;
    std::uint8_t bytes[4];
    std::copy(reply.begin(), reply.end(), bytes);
    out = DecodeRealTimeStatus(bytes);
    return true;
}

bool EscPOS::TransmitPrinterID(int n, std::string& out) {
    out.clear();
    std::string reply;
    const std::string command{'\x1D', 'I', static_cast<char>(n & 0xFF)};
    const int header = IdentificationHeader(n);
    if (!Transact(command, reply, identificationTimeout, kMaxReply, ReplyForm::kText, header)) return false;
    if (!reply.empty() && header >= 0 && static_cast<unsigned char>(reply[0]) == header) reply.erase(0, 1);
    if (!reply.empty() && reply.back() == '\0') reply.pop_back();
    out = std::move(reply);
    return true;
}

bool EscPOS::QueryPrinterID(PrinterID& out) {
    PrinterID fresh;
    struct Query {
        int n;
        std::string PrinterID::*text;
    };
    static constexpr Query kSeries[] = {
        {67, &PrinterID::modelName},       {51, &PrinterID::version},
        {65, &PrinterID::firmwareVersion}, {49, &PrinterID::modelIdentifier},
        {50, &PrinterID::typeIdentifier},  {66, &PrinterID::maker},
    };
    bool all = true;
    for (const Query& q : kSeries) {
        if (!TransmitPrinterID(q.n, fresh.*q.text)) {
            all = false;
            break;
        }
        // No model name: nothing of the series is taken, and a silent
        // printer would cost each query its time-out and the next one's
        // wait for its late answer.
        if (fresh.modelName.empty()) break;
    }
    if (all && !fresh.modelName.empty() && !fresh.maker.empty()) {
        out = fresh;
        return true;
    }
    if (all && fresh.modelName.empty()) return false;
    if (!fresh.modelName.empty() && out.modelName.empty()) out.modelName = fresh.modelName;
    return false;
}

bool EscPOS::WriteRaw(const void* data, int length) {
    if (!port || length < 0) return false;
    if (length == 0) return true;
    return port->Write(data, static_cast<unsigned>(length)) == static_cast<unsigned>(length);
}

Palvo::Printer::FontMetrics EscPOS::GetFontMetrics(int font) const { return fonts[font < 3 ? 1 : 0]; }

bool EscPOS::OpenPort(int portNumber) {
    if (!ownPort) return false;
    ownPort->devicePath.clear();  // a number names the device now
    ownPort->portNumber = portNumber;
    return ownPort->Open();
}

void EscPOS::ClosePort() {
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (ownPort) (void)ownPort->Close();
}

bool EscPOS::SelectPort(UART::Base* newPort) {
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (port) (void)port->Close();
    // A caller's port may outlive this driver: it goes back to the system clock.
    if (port && port != ownPort.get()) port->SetClock(Palvo::Printer::EngineClock::System());
    port = newPort ? newPort : ownPort.get();
    if (port) port->SetClock(Time());
    return true;
}

void EscPOS::SelectExternalPort(UART::Base* newPort) { (void)SelectPort(newPort); }  // result dropped: always taken

void EscPOS::RealTimeRequest(int n) { Send(std::string{'\x10', '\x05', static_cast<char>(n & 0xFF)}); }

void EscPOS::PrimePort(const char* name) {
    if (!port || !port->OpenByName(name)) return;
    // Never destroyed: a print another thread of the host is still in at exit
    // may prime a port after the exit handlers have begun.
    static constexpr char kZeros[kPrimeBytes] = {};
    (void)port->Write(kZeros, kPrimeBytes);  // result dropped: priming: bytes that do not go change nothing
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    (void)port->Close();
}

void EscPOS::DownloadNVImage(int n, const Bitmap& image, int options) {
    StoreNVImage(n, ImageToRaster(image, options | Palvo::Printer::RasterOption::kColumnOrder, 128));
}

}  // namespace EscPOSPrinter
